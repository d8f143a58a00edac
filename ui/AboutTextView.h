#pragma once

#include "blueprint/View.h"

namespace zozavodi
{
/** The about page's text: a read-only, word-wrapped text editor on a transparent background,
    filled from the script's "text" and "font-size" properties. Message thread only. */
class AboutTextView : public blueprint::View
{
public:
    static const juce::Identifier textProperty;
    static const juce::Identifier fontSizeProperty;
    /** The face the script's font size applies to. */
    static constexpr const char* fontName = "roboto-regular";

    AboutTextView();
    ~AboutTextView() override;

    /** Applies the script's properties to the text editor, then paints the base view. */
    void paint (juce::Graphics& g) override;
    void resized() override;

    const juce::TextEditor& getTextEditor() const noexcept { return textEditor; }

private:
    juce::TextEditor textEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutTextView)
};
} // namespace zozavodi
