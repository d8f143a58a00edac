#include "ui/ViewTypeNames.h"

namespace zozavodi
{
// The script bundle spells these names; changing one breaks every element of that type.
const std::array<const char*, 32> viewTypeNames{
    "LeftPanAreaView",
    "RightPanAreaView",
    "InputLevelMeterView",
    "MasterGainSliderView",
    "OutputLevelMeterView",
    "BackgroundImageView",
    "ModalView",
    "KnobView",
    "InputChannelConfigSelect",
    "OutputChannelConfigSelect",
    "GenericLabelView",
    "RadianLabelView",
    "AzimuthLabelView",
    "ElevationLabelView",
    "RadiusLabelView",
    "AdvancedModeSwitch",
    "AboutBGView",
    "AboutTextView",
    "TranscodingQualitySlider",
    "DarkModeSwitch",
    "AzimuthKnobView",
    "ElevationKnobView",
    "RadiusKnobView",
    "DistanceGainAttPlotView",
    "DistanceGainAttSelectView",
    "DistanceEqGainAttPlotView",
    "DistanceEqGainAttSelectView",
    "ScaleLinkSwitch",
    "DistanceAttLinkSwitch",
    "ScaleLabelView",
    "HelpButton",
    "ProductLogo",
};
} // namespace zozavodi
