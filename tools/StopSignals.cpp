#include "StopSignals.h"

#include <atomic>
#include <csignal>

namespace zozavodi
{
namespace
{
    // A lock-free atomic may be written from a signal handler, and read from any thread (the
    // hosted plug-in's threads take signals too).
    std::atomic<int> firstSignal{0};
    static_assert (std::atomic<int>::is_always_lock_free);

    constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

    extern "C" void recordStopSignal (int signal)
    {
        int none = 0;
        firstSignal.compare_exchange_strong (none, signal);
    }
} // namespace

void StopSignals::install()
{
    for (const auto signal : stopSignals)
    {
        struct sigaction previous
        {
        };
        if (::sigaction (signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;

        struct sigaction action
        {
        };
        action.sa_handler = recordStopSignal;
        ::sigemptyset (&action.sa_mask);
        // System calls go on where they were: the tool and the plug-in's threads poll the flag
        // rather than expect an interruption.
        action.sa_flags = SA_RESTART;
        ::sigaction (signal, &action, nullptr);
    }

    // A signal blocked by whoever started the tool would never arrive.
    sigset_t unblocked;
    ::sigemptyset (&unblocked);
    for (const auto signal : stopSignals)
        ::sigaddset (&unblocked, signal);
    ::pthread_sigmask (SIG_UNBLOCK, &unblocked, nullptr);
}

int StopSignals::received()
{
    return firstSignal.load();
}

juce::String StopSignals::name (int signal)
{
    switch (signal)
    {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "signal " + juce::String (signal);
    }
}
} // namespace zozavodi
