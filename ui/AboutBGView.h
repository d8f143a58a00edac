#pragma once

#include "blueprint/View.h"

namespace zozavodi
{
/** The about page's background picture, stretched over the view. Message thread only. */
class AboutBGView : public blueprint::View
{
public:
    AboutBGView();
    ~AboutBGView() override;

    void paint (juce::Graphics& g) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutBGView)
};
} // namespace zozavodi
