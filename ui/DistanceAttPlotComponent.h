#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** Draws an attenuation curve and the area under it. The paths are given in unit coordinates:
    distance 0 to the maximum from left to right, attenuation 1 at the top to 0 at the bottom.
    Message thread only. */
class DistanceAttPlotComponent : public juce::Component
{
public:
    explicit DistanceAttPlotComponent (bool isEq);

    void setPaths (juce::Path curve, juce::Path fill);
    const juce::Path& getCurvePath() const noexcept { return curvePath; }

    juce::Colour getColour() const noexcept;
    void paint (juce::Graphics& g) override;

private:
    juce::Path curvePath, fillPath;
    bool isEq;
};
} // namespace zozavodi
