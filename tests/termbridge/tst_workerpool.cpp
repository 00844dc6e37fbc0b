// The flows' worker pool when the system refuses a new thread.
#include "MiniTest.h"

#include "WorkerPool.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#if !defined(_WIN32) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Caps the address space at what is mapped now, so no new thread stack fits.
bool capAddressSpace() {
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    if (pages <= 0)
        return false;
    const rlim_t now = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE));
    const rlimit cap{now + (256 << 10), now + (256 << 10)};
    return setrlimit(RLIMIT_AS, &cap) == 0;
}

// Runs `body` in a child process; true when it ended with status 0.
template<typename F>
bool inChild(F body) {
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child)
        return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST_CASE("a refused thread is an error for the caller, with a finished worker still unjoined") {
    CHECK(inChild([] {
        auto &pool = payspi::WorkerPool::instance();
        std::atomic<bool> ran{false};
        pool.start([&ran] { ran = true; });
        while (!ran)
            std::this_thread::yield();
        // Let the worker finish, so the next start finds it waiting to be joined.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!capAddressSpace())
            return 2;
        for (int i = 0; i < 4; ++i) {
            try {
                pool.start([] {});
            } catch (const std::system_error &) {
                // Refused: reported, and the process goes on.
            }
        }
        pool.joinAll();
        return 0;
    }));
}
#endif

int main() {
    return minitest::runAll();
}
