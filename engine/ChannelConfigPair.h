#pragma once

namespace zozavodi
{
/** The input and output channel-configuration ids a processing graph is built for. */
struct ChannelConfigPair
{
    int input = -1;
    int output = -1;

    bool operator== (const ChannelConfigPair& other) const noexcept
    {
        return input == other.input && output == other.output;
    }

    bool operator!= (const ChannelConfigPair& other) const noexcept { return ! operator== (other); }
};
} // namespace zozavodi
