#pragma once

#include "RenderOptions.h"

#include <functional>

namespace zozavodi
{
/** The work of dodarir-render: reads or makes the input, hosts the plug-in, applies the settings
    and automation, renders block by block and writes a 32-bit float WAV file. */
class RenderCommand
{
public:
    using Report = std::function<void (const juce::String& line)>;
    using StopRequest = std::function<bool()>;

    /** Main thread, which must be the message thread. Returns the exit code: 0, or 1 with one line
        in `error`. Progress goes to `note`, one line at a time. When `stopRequested` returns true
        (it is asked between steps and before every block, the pre-roll's too), the
        render stops: the temporary file is removed, the output is left as it was and 1 is
        returned. */
    static int
    run (const RenderOptions& options, juce::String& error, const Report& note, const StopRequest& stopRequested = {});
};
} // namespace zozavodi
