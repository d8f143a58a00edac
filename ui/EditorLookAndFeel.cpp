#include "ui/EditorLookAndFeel.h"

#include <BinaryData.h>

namespace zozavodi
{
EditorLookAndFeel::EditorLookAndFeel()
    : juce::LookAndFeel_V4 (getEditorColourScheme())
{
    setDefaultSansSerifTypeface (juce::Typeface::createSystemTypefaceFor (
        BinaryData::RobotoRegular_ttf, static_cast<size_t> (BinaryData::RobotoRegular_ttfSize)));
    juce::LookAndFeel::setDefaultLookAndFeel (this);
}

EditorLookAndFeel::~EditorLookAndFeel()
{
    if (&juce::LookAndFeel::getDefaultLookAndFeel() == this)
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    // Fonts resolved while Roboto was the default must not outlive it.
    juce::Typeface::clearTypefaceCache();
}

juce::LookAndFeel_V4::ColourScheme EditorLookAndFeel::getEditorColourScheme()
{
    // Window background, widget background, menu background, outline, default text, default fill,
    // highlighted text, highlighted fill, menu text.
    return {0x00000000u,
            0xBB353A40u,
            0x99000000u,
            0x00000000u,
            0xFFE0E0E0u,
            0xFF353A40u,
            0xFF232323u,
            0xFFFF9898u,
            0xFFE0E0E0u};
}
} // namespace zozavodi
