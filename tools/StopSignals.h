#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The signals that ask a command-line tool to stop: SIGINT, SIGTERM and SIGHUP. Their handler
    only records which one came, so that the tool stops at its next check and cleans up in its
    own code, where anything may be done. */
class StopSignals
{
public:
    /** Main thread, once, before the work starts. A signal that the tool started with ignored
        (as nohup ignores SIGHUP) stays ignored. */
    static void install();

    /** The first stop signal that arrived since install(), or 0. Any thread. */
    static int received();

    /** "SIGINT", "SIGTERM" or "SIGHUP". */
    static juce::String name (int signal);

    /** The exit status a shell reports for a process that the signal ended: 128 + its number. */
    static int exitStatusFor (int signal) { return 128 + signal; }
};
} // namespace zozavodi
