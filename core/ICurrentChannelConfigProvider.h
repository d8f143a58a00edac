#pragma once

namespace zozavodi
{
/** The channel configurations currently selected by "InputChannelConfig" and "OutputChannelConfig". */
class ICurrentChannelConfigProvider
{
public:
    virtual ~ICurrentChannelConfigProvider() = default;

    /** Any thread. io 0 = input, 1 = output; -1 when the text names no configuration. */
    virtual int getCurrentChannelConfig (int io) = 0;
};
} // namespace zozavodi
