#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** Whether an Ogg file ends where its stream ends. Ogg keeps no length in a header: a reader
    takes the last whole page for the end, so a file cut short reads as a shorter one. The last
    page of a stream carries an end-of-stream mark; a file that stops inside a page, or after a
    page without the mark, was cut. Main thread. */
class OggStreamScan
{
public:
    struct Result
    {
        bool opened = false;
        bool endsWithStreamEnd = false; // the last whole page carries the end-of-stream mark
        bool endsInsidePage = false;    // bytes after it begin a page that the file does not hold whole
    };

    static Result of (const juce::File& file);
};
} // namespace zozavodi
