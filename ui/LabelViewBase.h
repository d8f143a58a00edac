#pragma once

#include "blueprint/View.h"
#include "ui/CustomizableTimer.h"
#include "ui/LookAndFeelLabel.h"

namespace zozavodi
{
class ApvtsManager;
class GenericMouseListener;

/** A value shown as centred text that the user edits with the mouse or by typing. The view keeps
    no copy of the value: it polls the text on a timer, and its mouse and label listeners write
    every change through the parameter manager.

    Script properties, read in paint: "paramId" (restarts the 30 ms refresh), "color" (the text
    colour while the value is active), "background-color" and "font-scale" (font height over view
    height). Message thread only. */
class LabelViewBase : public blueprint::View
{
public:
    static constexpr int refreshPeriodMs = 30;
    static constexpr float defaultFontScale = 0.335f;
    /** The text colour of an inactive value, and of an active one until "color" arrives. */
    static constexpr juce::uint32 inactiveTextColour = 0xff888888;

    /** The label listener belongs to the subclass, which detaches it in its destructor. */
    explicit LabelViewBase (juce::Label::Listener* labelListener);
    ~LabelViewBase() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** False also for an id that names no parameter, so such a label shows grey and ignores the mouse. */
    virtual bool isParameterActive() = 0;
    virtual juce::String getDisplayText();
    virtual void onParameterIdChanged (const juce::String& newId);

    /** Empty until the script sets "paramId". */
    const juce::String& getParameterId() const noexcept { return paramId; }

    /** Set while the label's text editor is open: the refresh then leaves the typed text alone and
        the mouse listener ignores the mouse. */
    bool isEditing() const noexcept { return editing; }
    void setEditing (bool isNowEditing) noexcept { editing = isNowEditing; }

    /** What every label mouse listener ignores: the mouse while typing, or while the value is
        inactive. */
    bool shouldIgnoreMouseEvents();
    /** A click is the only way to start typing: the label itself does not edit on click. */
    void showTextEditor();

    juce::Label& getLabel() noexcept { return _label; }

protected:
    /** The listener also receives the events of the label and of its text editor. */
    void attachMouseListener (GenericMouseListener& listener);
    /** Subclass destructors call this first: ends a press still held, stops the refresh and
        removes both listeners before the subclass's members go. Every subclass whose listeners
        route gestures through its own overrides calls it, since a base's destructor cannot reach
        them. */
    void detachListeners();
    void startRefreshTimerHz (int ticksPerSecond);

    static bool isParameterKnownAndActive (ApvtsManager& apvtsManager, const juce::String& id);

private:
    void refresh();
    void applyFontHeight();

    LookAndFeelLabel lookAndFeel;
    // Escape commits the typed text like Return, instead of discarding it.
    struct : public juce::Label
    {
        void textEditorEscapeKeyPressed (juce::TextEditor& textEditor) override
        {
            textEditorReturnKeyPressed (textEditor);
        }
    } _label;
    CustomizableTimer refreshTimer;
    juce::String paramId;
    float fontScale = defaultFontScale;
    juce::Font font;
    juce::Colour activeTextColour{inactiveTextColour};
    juce::Label::Listener* labelListener;
    GenericMouseListener* mouseListener = nullptr;
    bool editing = false;
    bool painting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabelViewBase)
};
} // namespace zozavodi
