#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

namespace zozavodi
{
class ApvtsManager;
class LabelViewBase;

/** Takes the text typed into a value label when its editor closes (Return, Escape or loss of
    focus all commit) and writes it in one change gesture. Text that does not start with a finite
    number leaves the value as it is. Message thread only. */
class GenericLabelListener : public juce::Label::Listener
{
public:
    /** paramId is the owner's own id, read at every edit, so the listener follows id changes. */
    GenericLabelListener (ApvtsManager& apvtsManager, LabelViewBase& owner, const juce::String& paramId);
    ~GenericLabelListener() override;

    void labelTextChanged (juce::Label* label) override;
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;

    /** The typed value in the units of the value edited; nothing when the text is not a number. */
    virtual std::optional<float> getValueFromText (const juce::Label& label);
    virtual void beginGesture (const juce::String& id);
    virtual void endGesture (const juce::String& id);
    /** The value in the parameter's own units. */
    virtual void setValue (const juce::String& id, float value);

    /** The number the text starts with, after any blanks: an optional sign, digits with an optional
        decimal point, an optional exponent; whatever follows (a unit such as "dB") is ignored. The
        decimal point is always '.', whatever the locale. Nothing for text that starts otherwise
        and for NaN or an infinite value. */
    static std::optional<double> parseNumber (const juce::String& text);
    /** Limits a finite double to the float range before narrowing it, which would be undefined
        beyond. */
    static float toFloat (double value) noexcept;
    /** value * 2 pi / 360, in double precision. */
    static double degreesToRadians (double degrees) noexcept;

protected:
    ApvtsManager* apvtsManager;
    LabelViewBase* owner;
    const juce::String* paramId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericLabelListener)
};
} // namespace zozavodi
