/*
 * Wraps a juce::Label as a script view. Paint copies the script's props (parameter id, colours,
 * font scale) into the label, and a timer-driven refresh writes the text and an active or inactive
 * colour, both taken from virtual hooks that subclasses override. A subclass may attach a
 * GenericMouseListener to edit the value. detachListeners stops the timer, closes any open press
 * and removes both listeners, and the destructor calls it before it clears the label's
 * look-and-feel.
 */
#include "ui/LabelViewBase.h"

#include "core/ApvtsManager.h"
#include "ui/GenericMouseListener.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    const juce::Identifier paramIdProperty ("paramId");
    const juce::Identifier colourProperty ("color");
    const juce::Identifier backgroundColourProperty ("background-color");
    const juce::Identifier fontScaleProperty ("font-scale");
} // namespace

LabelViewBase::LabelViewBase (juce::Label::Listener* listener)
    : labelListener (listener)
{
    addAndMakeVisible (_label);
    _label.setLookAndFeel (&lookAndFeel);
    _label.setJustificationType (juce::Justification::centred);
    _label.setEditable (false, false, false);
    _label.addListener (labelListener);
    // The timer runs only after startRefreshTimerHz is called or a new parameter id arrives.
    refreshTimer.setCallback ([this] { refresh(); });

    // The editor installs the embedded Roboto Regular as the default sans-serif face.
    font = juce::Font (juce::Font::getDefaultSansSerifFontName(),
                       static_cast<float> (getHeight()) * defaultFontScale,
                       juce::Font::plain);
    // A new component has no size yet, so this height is provisional; resized applies the real
    // one.
    _label.setBounds (getLocalBounds());
    _label.setFont (font);
}

LabelViewBase::~LabelViewBase()
{
    detachListeners();
    // Cleared so the label does not keep a pointer to the look-and-feel member, which is destroyed
    // with this view.
    _label.setLookAndFeel (nullptr);
}

void LabelViewBase::attachMouseListener (GenericMouseListener& listener)
{
    mouseListener = &listener;
    // True: presses on the child label reach the listener too.
    addMouseListener (mouseListener, true);
}

void LabelViewBase::detachListeners()
{
    // Stopped first, so no refresh runs while the listeners are being taken down.
    refreshTimer.stopTimer();
    if (mouseListener != nullptr)
    {
        // The host would otherwise hold the gesture of a press the editor closed under.
        mouseListener->cancelPress();
        removeMouseListener (mouseListener);
    }
    mouseListener = nullptr;
    _label.removeListener (labelListener);
}

void LabelViewBase::startRefreshTimerHz (int ticksPerSecond)
{
    refreshTimer.startTimerHz (ticksPerSecond);
}

bool LabelViewBase::isParameterKnownAndActive (ApvtsManager& apvtsManager, const juce::String& id)
{
    return apvtsManager.getParameter (id) != nullptr && apvtsManager.isParameterActive (id);
}

juce::String LabelViewBase::getDisplayText()
{
    return {};
}

void LabelViewBase::onParameterIdChanged (const juce::String&) {}

bool LabelViewBase::shouldIgnoreMouseEvents()
{
    return editing || ! isParameterActive();
}

void LabelViewBase::showTextEditor()
{
    _label.showEditor();
}

void LabelViewBase::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);

    // Lets refresh know it is running inside paint, where it skips asking for another repaint.
    const juce::ScopedValueSetter<bool> insidePaint (painting, true);
    for (const auto& property : props)
    {
        if (property.name == paramIdProperty)
        {
            const auto newId = property.value.toString();
            // An empty id is ignored, and a repeated one neither calls the hook nor restarts the
            // timer.
            if (newId.isNotEmpty() && newId != paramId)
            {
                paramId = newId;
                onParameterIdChanged (newId);
                refreshTimer.stopTimer();
                refreshTimer.startTimer (refreshPeriodMs);
            }
        }
        else if (property.name == colourProperty)
        {
            // Only stored here; the next refresh shows it, and only while the parameter is active.
            activeTextColour = juce::Colour::fromString (property.value.toString());
        }
        else if (property.name == backgroundColourProperty)
        {
            _label.setColour (juce::Label::backgroundColourId, juce::Colour::fromString (property.value.toString()));
        }
        else if (property.name == fontScaleProperty)
        {
            const auto newScale = static_cast<float> (property.value);
            // A scale that is not a finite number would blank the label.
            if (std::isfinite (newScale) && newScale != fontScale)
            {
                fontScale = newScale;
                applyFontHeight();
            }
        }
    }
}

void LabelViewBase::resized()
{
    _label.setBounds (getLocalBounds());
    blueprint::View::resized();
    applyFontHeight();
}

void LabelViewBase::applyFontHeight()
{
    // For example, a view 40 high with a scale of 0.5 gets a 20-pixel font.
    font.setHeight (static_cast<float> (getHeight()) * fontScale);
    _label.setFont (font);
}

void LabelViewBase::refresh()
{
    // Setting the text would close the editor and lose what is being typed.
    if (editing)
        return;

    _label.setColour (juce::Label::textColourId,
                      isParameterActive() ? activeTextColour : juce::Colour (inactiveTextColour));
    if (! painting)
        repaint();
    // sendNotification makes the label tell its listeners about the new text, labelListener
    // included.
    _label.setText (getDisplayText(), juce::sendNotification);
}
} // namespace zozavodi
