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

    /** The typed value in the units of the value edited, read as NumberText reads it (a decimal
        comma is the point); nothing when the text is not a number. */
    virtual std::optional<float> getValueFromText (const juce::Label& label);
    virtual void beginGesture (const juce::String& id);
    virtual void endGesture (const juce::String& id);
    /** The value in the parameter's own units. */
    virtual void setValue (const juce::String& id, float value);

protected:
    ApvtsManager* apvtsManager;
    LabelViewBase* owner;
    const juce::String* paramId;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericLabelListener)
};
} // namespace zozavodi
