#pragma once

#include <juce_core/juce_core.h>

/** Sends what the process writes to its standard error into a file while it lives, so a test can
    read what a loaded plug-in printed (its log and debugger output go there on Linux). The old
    standard error comes back on finish() or destruction. Test thread only. */
class StandardErrorCapture
{
public:
    StandardErrorCapture();
    ~StandardErrorCapture();

    /** What was written so far; can be polled while the capture runs. */
    juce::String text() const;

    /** Restores standard error and returns everything that was written. */
    juce::String finish();

private:
    juce::TemporaryFile file;
    int saved = -1;

    JUCE_DECLARE_NON_COPYABLE (StandardErrorCapture)
};
