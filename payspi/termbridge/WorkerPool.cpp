#include "WorkerPool.h"

#include <algorithm>

namespace payspi {

WorkerPool &WorkerPool::instance() {
    static WorkerPool pool;
    return pool;
}

void WorkerPool::start(std::function<void()> routine) {
    std::lock_guard lock(m_mutex);
    // Finished workers are joined in place: each has stored `done`, so the join returns at once.
    // None may be left in a local when a step below throws: a joinable thread that is destroyed
    // ends the process.
    std::erase_if(m_workers, [](Worker &w) {
        if (!w.done->load())
            return false;
        w.thread.join();
        return true;
    });
    // Room first, so that once the thread exists nothing can throw before it is kept.
    m_workers.reserve(m_workers.size() + 1);
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread t([routine = std::move(routine), done] {
        try {
            routine();
        } catch (...) {
            // A flow reports its own failures; nothing may escape a thread.
        }
        done->store(true);
    });
    m_workers.push_back(Worker{std::move(t), std::move(done)});
}

void WorkerPool::joinAll() {
    std::vector<Worker> all;
    {
        std::lock_guard lock(m_mutex);
        all.swap(m_workers);
    }
    for (auto &w : all) {
        if (w.thread.joinable())
            w.thread.join();
    }
}

} // namespace payspi
