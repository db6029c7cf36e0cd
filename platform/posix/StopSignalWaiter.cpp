#include "platform/StopSignalWaiter.h"

#include <csignal>
#include <utility>

#include <pthread.h>

#include "platform/MessageThread.h"

namespace platform {

namespace {

sigset_t StopSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    return signals;
}

} // namespace

StopSignalWaiter::StopSignalWaiter(std::function<void()> onSignal)
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    thread_ = std::thread([this, signals, onSignal = std::move(onSignal)] {
        NameCurrentThread("StopSignals");
        int signal = 0;
        sigwait(&signals, &signal);
        // The end's own wake-up is a signal too: the pthread_kill happens after ending_ is written.
        if (ending_) {
            return;
        }
        onSignal();
        // A second one while the program winds down ends it at once, as if nothing had caught it.
        sigwait(&signals, &signal);
        if (ending_) {
            return;
        }
        std::signal(signal, SIG_DFL);
        sigset_t taken;
        sigemptyset(&taken);
        sigaddset(&taken, signal);
        pthread_sigmask(SIG_UNBLOCK, &taken, nullptr);
        raise(signal);
    });
}

StopSignalWaiter::~StopSignalWaiter()
{
    ending_ = true;
    // The thread waits for a first or a second signal: this one wakes it to end.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

} // namespace platform
