#pragma once

#include "ui/LinkSwitch.h"

namespace zozavodi
{
/** The switch of one of the three scale links ("WidthHeightLink", "HeightDepthLink",
    "DepthWidthLink", from the script's "paramId"). It never leaves exactly two links on: a second
    link turned on turns the third on too, one of three turned off turns all off. After every
    toggle the linked scales are brought to the same value. Message thread only. */
class ScaleLinkSwitch : public LinkSwitch
{
public:
    explicit ScaleLinkSwitch (ApvtsManager& apvtsManager);

    void onLinkToggled (bool isOn) override;

    void setAllLinks();
    void clearAllLinks();
    /** Copies the normalised scales along the links that are on, until every linked pair agrees. */
    void synchroniseScales();

private:
    void setLinks (bool on);
    void copyScale (const char* sourceId, const char* targetId);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleLinkSwitch)
};
} // namespace zozavodi
