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
        if (!ending_) {
            onSignal();
        }
    });
}

StopSignalWaiter::~StopSignalWaiter()
{
    ending_ = true;
    // A thread that took its signal has ended already and is only joined.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

} // namespace platform
