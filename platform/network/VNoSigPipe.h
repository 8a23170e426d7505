// A guard that keeps SIGPIPE away from the calling thread while OpenSSL
// writes to a socket (it writes with write(), not send() with MSG_NOSIGNAL).
#pragma once

#include <pthread.h>
#include <signal.h>

#include <ctime>

namespace ovak {

// OpenSSL writes to the socket with write(): a peer that has gone would
// raise SIGPIPE in the process. The calling thread blocks the signal while
// TLS writes and takes back one that came meanwhile, so the write only fails.
class StNoSigPipe {
public:
    StNoSigPipe()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        fWasPending = sigismember(&pending, SIGPIPE) == 1;
        fBlocked = pthread_sigmask(SIG_BLOCK, &pipe, &fOld) == 0;
    }
    ~StNoSigPipe()
    {
        if (!fBlocked)
            return;
        if (!fWasPending) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            const timespec none{0, 0};
            while (sigtimedwait(&pipe, nullptr, &none) > 0) {
            }
        }
        (void)pthread_sigmask(SIG_SETMASK, &fOld, nullptr);
    }
    StNoSigPipe(const StNoSigPipe&) = delete;
    StNoSigPipe& operator=(const StNoSigPipe&) = delete;

private:
    sigset_t fOld{};
    bool fBlocked = false;
    bool fWasPending = false;
};

}   // namespace ovak
