/*
 * Runs each routine on its own thread and joins it later, either during a following start or in
 * joinAll.
 */
#include "WorkerPool.h"

namespace payspi {

WorkerPool &WorkerPool::instance() {
    static WorkerPool pool;
    return pool;
}

void WorkerPool::start(std::function<void()> routine) {
    std::vector<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_workers.begin(); it != m_workers.end();) {
            if (it->done->load()) {
                finished.push_back(std::move(*it));
                it = m_workers.erase(it);
            } else {
                ++it;
            }
        }
        // Shared with the thread rather than stored in the Worker itself, because Workers move
        // about as the vector changes.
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
    // These threads have already set done, so joining them is brief; it happens outside the lock.
    for (auto &w : finished)
        w.thread.join();
}

// Blocks until the routines return, so a worker waiting in a receive must be woken first, with
// shutdownSockets.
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
