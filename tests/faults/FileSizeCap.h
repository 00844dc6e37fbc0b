#pragma once

#include <csignal>
#include <sys/resource.h>

// While it lives, no file of this process may grow past `bytes`: a write beyond fails with EFBIG
// (the signal that would end the process is ignored), as a write to a full disk fails. Lowering
// and raising the soft limit back needs no privilege, unlike mounting a small file system.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes) {
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        m_ok = ::getrlimit(RLIMIT_FSIZE, &m_previous) == 0;
        rlimit capped = m_previous;
        capped.rlim_cur = bytes;
        m_ok = m_ok && ::setrlimit(RLIMIT_FSIZE, &capped) == 0;
    }
    ~FileSizeCap() {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeCap(const FileSizeCap &) = delete;
    FileSizeCap &operator=(const FileSizeCap &) = delete;

    [[nodiscard]] bool active() const { return m_ok; }

private:
    rlimit m_previous{};
    void (*m_signal)(int) = nullptr;
    bool m_ok = false;
};
