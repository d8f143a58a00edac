#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The editor's colours and its embedded Roboto face as the default sans-serif typeface.

    The framework keeps one default look-and-feel per process and resolves every default font
    through it, so all editors of the process share one instance: hold it through
    juce::SharedResourcePointer. The first holder installs it as the default; when the last one
    lets go the default is cleared, so no component is left pointing at a deleted object.
    Message thread only. */
class EditorLookAndFeel : public juce::LookAndFeel_V4
{
public:
    EditorLookAndFeel();
    ~EditorLookAndFeel() override;

    static juce::LookAndFeel_V4::ColourScheme getEditorColourScheme();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorLookAndFeel)
};
} // namespace zozavodi
