#pragma once

#include <juce_core/juce_core.h>
#include <vector>

namespace zozavodi
{
/** A buffered, seekable output stream on a file descriptor that it owns and closes, which keeps
    the system's reason when writing fails. The framework's file stream forgets the reason when a
    write goes through in part, as writes do on a disk that fills up, and opens its file by name
    for reading too. Main thread. */
class DescriptorOutputStream : public juce::OutputStream
{
public:
    explicit DescriptorOutputStream (int descriptor);
    ~DescriptorOutputStream() override;

    /** The system's reason for the first write or seek that failed; empty while none has. */
    const juce::String& getFailure() const { return failure; }

    void flush() override;
    bool setPosition (juce::int64 newPosition) override;
    juce::int64 getPosition() override { return position; }
    bool write (const void* data, size_t numBytes) override;

private:
    bool writeOut (const char* data, size_t numBytes);
    bool flushBuffer();

    int descriptor;
    std::vector<char> buffer;
    size_t buffered = 0;
    juce::int64 position = 0;
    juce::String failure;
};
} // namespace zozavodi
