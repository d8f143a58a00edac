#include "WavHeaderScan.h"

#include <cstring>

namespace zozavodi
{
WavHeaderScan::Result WavHeaderScan::of (const juce::File& file)
{
    Result result;
    juce::FileInputStream in (file);
    char form[4] = {}, type[4] = {};
    if (in.failedToOpen() || in.read (form, 4) != 4)
        return result;
    in.skipNextBytes (4); // the form's size
    if (in.read (type, 4) != 4 || (std::memcmp (form, "RIFF", 4) != 0 && std::memcmp (form, "RF64", 4) != 0) ||
        std::memcmp (type, "WAVE", 4) != 0)
        return result;
    result.isWave = true;
    result.isRf64 = std::memcmp (form, "RF64", 4) == 0;

    constexpr juce::uint16 extensible = 0xfffe;
    char id[4] = {};
    while (in.read (id, 4) == 4)
    {
        const auto size = static_cast<juce::uint32> (in.readInt());
        const auto next = in.getPosition() + size + (size & 1u);
        if (std::memcmp (id, "fmt ", 4) == 0 && size >= 16)
        {
            result.formatTag = static_cast<juce::uint16> (in.readShort());
            in.skipNextBytes (12); // channels, rate, bytes per second, bytes per frame
            result.bitsPerSample = static_cast<juce::uint16> (in.readShort());
            // The extensible format's sub-format starts with the format tag it stands for,
            // after the extension's size, the valid bits and the channel mask.
            if (result.formatTag == extensible && size >= 40)
            {
                in.skipNextBytes (8);
                result.formatTag = static_cast<juce::uint16> (in.readShort());
            }
        }
        else if (std::memcmp (id, "data", 4) == 0 && result.dataStart < 0)
        {
            result.dataStart = in.getPosition();
            result.declaredDataBytes = size;
        }
        if (! in.setPosition (next))
            break;
    }
    return result;
}
} // namespace zozavodi
