#pragma once

#include "ui/LinkSwitch.h"

namespace zozavodi
{
/** The switch of "DistanceAttLink", bound to it from construction so that it works without a
    "paramId" from the script. Turning the link on makes the distance shelf's curve, start and end
    those of the gain attenuation; turning it off leaves both as they are. Message thread only. */
class DistanceAttLinkSwitch : public LinkSwitch
{
public:
    explicit DistanceAttLinkSwitch (ApvtsManager& apvtsManager);

    void onLinkToggled (bool isOn) override;

    /** Copies the normalised gain curve, start and end to their shelf counterparts, each in a
        change gesture of its own. */
    void copyGainToEq();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DistanceAttLinkSwitch)
};
} // namespace zozavodi
