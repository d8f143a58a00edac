/*
 * Shows the attenuation curve names in a combo box and keeps its selection in step with one curve
 * parameter. Item ids are positions in the items vector plus one, since id 0 means no selection. A
 * user choice is mapped back through that vector and written inside a change gesture. Parameter
 * changes are posted to the message thread and only move the selection, without notifying.
 */
#include "ui/DistanceAttSelectView.h"

#include "core/ApvtsManager.h"
#include "core/AttenuationCurve.h"
#include "core/MessageThreadUpdate.h"

namespace zozavodi
{
DistanceAttSelectView::DistanceAttSelectView (ApvtsManager& manager, const juce::String& curveParameterId)
    : curveId (curveParameterId)
    , apvtsManager (&manager)
{
    getComboBox().setTextWhenNoChoicesAvailable ("No Curve");
    apvtsManager->addParameterListener (curveId, this);
    updateItems();
    // The box listener is added only after the first fill and selection.
    getComboBox().addListener (this);
}

DistanceAttSelectView::~DistanceAttSelectView()
{
    apvtsManager->removeParameterListener (curveId, this);
    getComboBox().removeListener (this);
}

int DistanceAttSelectView::getCurrentCurveId() const
{
    return static_cast<int> (getAttenuationCurveFromName (apvtsManager->getValueText (curveId)));
}

int DistanceAttSelectView::itemIdForCurrentCurve() const
{
    const auto current = getCurrentCurveId();
    // Item k has id k + 1, so a curve id not in the list falls back to id 1, the first item.
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].first == current)
            return static_cast<int> (k) + 1;
    return 1;
}

void DistanceAttSelectView::updateItems()
{
    items.clear();
    // The list follows attenuationCurveNames in order, pairing each curve's int value with its
    // name.
    for (const auto& [curve, name] : attenuationCurveNames)
        items.emplace_back (static_cast<int> (curve), name);

    // Filling writes nothing: with the link on, writing this curve back would overwrite the other.
    auto& box = getComboBox();
    box.clear (juce::dontSendNotification);
    for (size_t k = 0; k < items.size(); ++k)
        box.addItem (items[k].second, static_cast<int> (k) + 1);
    refreshSelection();
}

void DistanceAttSelectView::refreshSelection()
{
    getComboBox().setSelectedId (itemIdForCurrentCurve(), juce::dontSendNotification);
}

void DistanceAttSelectView::comboBoxChanged (juce::ComboBox* box)
{
    apvtsManager->beginChangeGesture (curveId);
    const auto selected = box->getSelectedId();
    // Ids outside 1 to items.size(), such as 0 when nothing is selected, write no curve.
    if (selected > 0 && static_cast<size_t> (selected) <= items.size())
        apvtsManager->setAttenuationCurve (
            curveId, static_cast<AttenuationCurve> (items[static_cast<size_t> (selected) - 1].first));
    apvtsManager->endChangeGesture (curveId);
}

void DistanceAttSelectView::parameterChanged (const juce::String&, float)
{
    // The post goes through the safe pointer, and only the selection is refreshed, without a
    // change notification.
    callOnMessageThread (weakThis, [] (DistanceAttSelectView& view) { view.refreshSelection(); });
}
} // namespace zozavodi
