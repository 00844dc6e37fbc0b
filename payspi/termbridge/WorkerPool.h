#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace payspi {

// The flows' worker threads. Each flow gets its own thread; finished ones are reaped as new ones
// start, and all are joined when the plugin goes, so no worker outlives what it reports through.
class WorkerPool {
public:
    static WorkerPool &instance();
    // Throws std::system_error when the thread cannot be created.
    void start(std::function<void()> routine);
    void joinAll();

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex m_mutex;
    std::vector<Worker> m_workers;
};

} // namespace payspi
