#pragma once

#include "Theme.h"

namespace zozavodi::pictures
{

// The pictures of the window itself: the four skins behind the editor, the about page's and the
// modal overlay's backgrounds, the product logo and the help icon.
class SkinPainter
{
public:
    // The editor's whole static picture for one theme and layout, at the given pixel size: cards,
    // dividers, wells, knob bodies, captions and the two mode switches in their state.
    static juce::Image paintSkin (const Theme& theme, bool advanced, int width, int height);

    static juce::Image paintAboutBackground (int width, int height);
    static juce::Image paintModal (int width, int height);
    static juce::Image paintProductLogo (int width, int height);
    static juce::Image paintHelpIcon (int width, int height);
};

} // namespace zozavodi::pictures
