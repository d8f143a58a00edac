#include "ui/LinkSwitch.h"

#include "core/ApvtsManager.h"

#include <BinaryData.h>

namespace zozavodi
{
namespace
{
    const juce::Identifier paramIdProperty ("paramId");
} // namespace

LinkSwitch::LinkSwitch (ApvtsManager& manager)
    : image (juce::ImageCache::getFromMemory (BinaryData::LinkOn_png, BinaryData::LinkOn_pngSize),
             juce::ImageCache::getFromMemory (BinaryData::LinkOff_png, BinaryData::LinkOff_pngSize))
    , apvtsManager (&manager)
{
    image.setBufferedToImage (true);
    addAndMakeVisible (image);
    // The flip happens at the press, whichever button and modifiers; holding or releasing adds nothing.
    mouseListener.onMouseDown = [this] (const juce::MouseEvent&) { toggle(); };
    image.addMouseListener (&mouseListener, true);
}

LinkSwitch::~LinkSwitch()
{
    stopTimer();
    image.removeMouseListener (&mouseListener);
}

void LinkSwitch::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);

    // An empty id would unbind a switch whose id was preset; treat it as not set.
    if (const auto* id = props.getVarPointer (paramIdProperty))
        if (const auto newId = id->toString(); newId.isNotEmpty())
            paramId = newId;

    if (! isTimerRunning())
        startTimerHz (refreshRateHz);
}

void LinkSwitch::resized()
{
    image.setBounds (getLocalBounds());
    blueprint::View::resized();
}

void LinkSwitch::timerCallback()
{
    image.setOn (apvtsManager->getBoolValue (paramId));
}

void LinkSwitch::toggle()
{
    if (apvtsManager->getParameter (paramId) == nullptr)
        return;

    const bool isOn = ! apvtsManager->getBoolValue (paramId);
    apvtsManager->beginChangeGesture (paramId);
    apvtsManager->setBoolValue (paramId, isOn);
    apvtsManager->endChangeGesture (paramId);
    onLinkToggled (isOn);
}

void LinkSwitch::onLinkToggled (bool) {}
} // namespace zozavodi
