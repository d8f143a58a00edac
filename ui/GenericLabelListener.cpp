/*
 * Turns a finished label edit into a parameter write. editorShown and editorHidden flag the owner
 * view as editing, and when the editor closes the label text is parsed. If it is a number, it is
 * written between a begin and an end gesture through virtual hooks that subclasses can redirect.
 */
#include "ui/GenericLabelListener.h"

#include "core/ApvtsManager.h"
#include "core/NumberText.h"
#include "ui/LabelViewBase.h"

namespace zozavodi
{
// Stores the id's address, not a copy, so the owner's id string must outlive this listener.
GenericLabelListener::GenericLabelListener (ApvtsManager& manager, LabelViewBase& ownerView, const juce::String& id)
    : apvtsManager (&manager)
    , owner (&ownerView)
    , paramId (&id)
{
}

GenericLabelListener::~GenericLabelListener() = default;

void GenericLabelListener::labelTextChanged (juce::Label*) {}

void GenericLabelListener::editorShown (juce::Label*, juce::TextEditor&)
{
    owner->setEditing (true);
}

void GenericLabelListener::editorHidden (juce::Label* label, juce::TextEditor&)
{
    // Cleared before parsing, so the owner no longer counts as editing while the typed value is
    // written.
    owner->setEditing (false);
    if (label == nullptr)
        return;

    // The label already holds the typed text, however the editor closed. Text that is no number
    // changes nothing; the next refresh shows the value again.
    if (const auto value = getValueFromText (*label))
    {
        beginGesture (*paramId);
        setValue (*paramId, *value);
        endGesture (*paramId);
    }
}

std::optional<float> GenericLabelListener::getValueFromText (const juce::Label& label)
{
    if (const auto number = NumberText::read (label.getText()))
        return NumberText::toFloat (*number);
    return std::nullopt;
}

void GenericLabelListener::beginGesture (const juce::String& id)
{
    apvtsManager->beginChangeGesture (id);
}

void GenericLabelListener::endGesture (const juce::String& id)
{
    apvtsManager->endChangeGesture (id);
}

void GenericLabelListener::setValue (const juce::String& id, float value)
{
    apvtsManager->setValue (id, value);
}
} // namespace zozavodi
