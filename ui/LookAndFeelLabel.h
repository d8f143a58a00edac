#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The plain framework look for the value labels and their text editors, so the editor's own
    colour scheme does not reach them. */
class LookAndFeelLabel : public juce::LookAndFeel_V4
{
public:
    LookAndFeelLabel();
    ~LookAndFeelLabel() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeelLabel)
};
} // namespace zozavodi
