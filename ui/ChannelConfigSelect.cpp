/*
 * Fills a combo box with the configurations the provider prefers for one direction, giving items
 * ids from 1 in list order. Each change broadcast from the provider rebuilds the list. Parameter
 * changes may arrive on any thread, so they are handed to the message thread to reselect. A user's
 * choice writes the configuration between a begin and an end gesture call. The constructor
 * registers the listeners and the destructor removes them.
 */
#include "ui/ChannelConfigSelect.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/IPreferredChannelConfigProvider.h"
#include "core/MessageThreadUpdate.h"
#include "core/ParameterIds.h"

#include <algorithm>

namespace zozavodi
{
std::unique_ptr<ChannelConfigSelect>
ChannelConfigSelect::create (ApvtsManager* manager, IPreferredChannelConfigProvider* preferred, int direction)
{
    // The constructor is private, so std::make_unique cannot reach it and plain new is used
    // instead.
    return std::unique_ptr<ChannelConfigSelect> (new ChannelConfigSelect (manager, preferred, direction));
}

ChannelConfigSelect::ChannelConfigSelect (ApvtsManager* manager,
                                          IPreferredChannelConfigProvider* preferred,
                                          int directionToUse)
    : apvtsManager (manager)
    , preferredProvider (preferred)
    , direction (directionToUse)
{
    auto& box = getComboBox();
    // A direction other than 0 or 1 has no parameter, so it gets no placeholder text and no
    // parameter listener.
    if (const auto* id = parameterId())
    {
        box.setTextWhenNothingSelected (direction == inputDirection ? "No Input" : "No Output");
        apvtsManager->addParameterListener (id, this);
    }
    preferredProvider->addChangeListener (this);
    // The list is filled before the box listener is added, and the fill selects without sending a
    // notification.
    updateItems();
    box.addListener (this);
}

ChannelConfigSelect::~ChannelConfigSelect()
{
    preferredProvider->removeChangeListener (this);
    getComboBox().removeListener (this);
    if (const auto* id = parameterId())
        apvtsManager->removeParameterListener (id, this);
    items.clear();
}

const char* ChannelConfigSelect::parameterId() const noexcept
{
    if (direction == inputDirection)
        return ParameterIds::inputChannelConfig;
    if (direction == outputDirection)
        return ParameterIds::outputChannelConfig;
    return nullptr;
}

int ChannelConfigSelect::selectedItemIdForCurrentConfig() const
{
    const auto current = apvtsManager->getCurrentChannelConfig (direction);
    // An item's id is its index plus 1, because id 0 means that nothing is selected; the third
    // item gets id 3.
    for (size_t k = 0; k < items.size(); ++k)
        if (items[k].first == current)
            return static_cast<int> (k) + 1;
    // A current configuration missing from the list still asks for id 1, which matches no item
    // when the list is empty.
    return 1;
}

void ChannelConfigSelect::updateItems()
{
    items.clear();
    for (const auto id : preferredProvider->getPreferredChannelConfigs (direction))
        items.emplace_back (id, getChannelConfigName (id));

    auto& box = getComboBox();
    // Cleared without notification, so a rebuild never reaches comboBoxChanged and never writes
    // the parameter.
    box.clear (juce::dontSendNotification);
    for (size_t k = 0; k < items.size(); ++k)
        box.addItem (items[k].second, static_cast<int> (k) + 1);
    refreshSelection();
}

bool ChannelConfigSelect::offersCurrentConfig() const
{
    const auto current = apvtsManager->getCurrentChannelConfig (direction);
    return std::any_of (items.begin(), items.end(), [current] (const auto& item) { return item.first == current; });
}

void ChannelConfigSelect::refreshSelection()
{
    getComboBox().setSelectedId (selectedItemIdForCurrentConfig(), juce::dontSendNotification);
}

void ChannelConfigSelect::comboBoxChanged (juce::ComboBox* box)
{
    // This scope object ends the gesture on every exit, including when nothing valid is selected,
    // so each begin call is matched by an end call.
    struct GestureScope
    {
        GestureScope (ApvtsManager& m, int d)
            : manager (m)
            , dir (d)
        {
            manager.beginChannelConfigChangeGesture (dir);
        }
        ~GestureScope() { manager.endChannelConfigChangeGesture (dir); }
        ApvtsManager& manager;
        int dir;
    } gesture (*apvtsManager, direction);

    const auto selected = box->getSelectedId();
    // Ids outside 1 to the list size, such as 0 from an empty box, write nothing; id 2 writes the
    // configuration in items[1].
    if (selected > 0 && static_cast<size_t> (selected) <= items.size())
        apvtsManager->setChannelConfig (direction, items[static_cast<size_t> (selected) - 1].first);
}

void ChannelConfigSelect::parameterChanged (const juce::String&, float)
{
    // The reselection is posted with the safe pointer instead of running here, because this
    // callback may come on a thread other than the message thread.
    callOnMessageThread (weakThis, [] (ChannelConfigSelect& view) { view.refreshSelection(); });
}

void ChannelConfigSelect::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The rebuild also reselects the current configuration without writing anything.
    updateItems();
    // The host narrowed the bus under the current configuration: the first that still fits replaces
    // it, as a choice would. A configuration that still fits is left alone.
    if (! items.empty() && ! offersCurrentConfig())
        comboBoxChanged (&getComboBox());
}
} // namespace zozavodi
