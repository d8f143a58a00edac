#pragma once

namespace zozavodi
{
/** Selects the input or output channel configuration (io 0 = input, 1 = output). */
class IChannelConfigController
{
public:
    virtual ~IChannelConfigController() = default;

    /** Message thread. */
    virtual void beginChannelConfigChangeGesture (int io) = 0;
    /** Message thread. */
    virtual void endChannelConfigChangeGesture (int io) = 0;
    /** Message thread. An id outside the edition's supported set for io is ignored; the host is
        told only when the choice changes. */
    virtual void setChannelConfig (int io, int configId) = 0;
};
} // namespace zozavodi
