/*
 * Keeps the three scale links with none, one or all three on, and after every toggle copies
 * normalised scales along the links that are on. Each link write and each copy is wrapped in a
 * gesture on the parameter it changes.
 */
#include "ui/ScaleLinkSwitch.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
namespace
{
    namespace ids = ParameterIds;
    // The order every loop over the links follows.
    constexpr const char* scaleLinkIds[]{ids::widthHeightLink, ids::heightDepthLink, ids::depthWidthLink};
} // namespace

ScaleLinkSwitch::ScaleLinkSwitch (ApvtsManager& manager)
    : LinkSwitch (manager)
{
}

void ScaleLinkSwitch::onLinkToggled (bool isOn)
{
    // With exactly two links on, isOn tells whether a second link was just turned on or one of
    // three was turned off.
    if (getApvtsManager().getNumScaleLinks() == 2)
    {
        if (isOn)
            setAllLinks();
        else
            clearAllLinks();
    }
    synchroniseScales();
}

void ScaleLinkSwitch::setAllLinks()
{
    setLinks (true);
}

void ScaleLinkSwitch::clearAllLinks()
{
    setLinks (false);
}

void ScaleLinkSwitch::setLinks (bool on)
{
    auto& manager = getApvtsManager();
    // Every gesture begins before the first write and ends after the last, so all three writes
    // fall inside open gestures.
    for (const auto* id : scaleLinkIds)
        manager.beginChangeGesture (id);
    for (const auto* id : scaleLinkIds)
        manager.setBoolValue (id, on);
    for (const auto* id : scaleLinkIds)
        manager.endChangeGesture (id);
}

void ScaleLinkSwitch::synchroniseScales()
{
    auto& manager = getApvtsManager();
    // With no link on, nothing is copied.
    if (manager.getNumScaleLinks() == 0)
        return;

    // One pass settles one link; with all three on, the copies of a pass overwrite each other, so
    // as many passes as links leave every scale equal to Width.
    int passes = 0;
    do
    {
        // e.g. with only HeightDepthLink on, one pass copies Depth into Height and the loop stops,
        // since one link means one pass.
        if (manager.getBoolValue (ids::widthHeightLink))
            copyScale (ids::width, ids::height);
        if (manager.getBoolValue (ids::heightDepthLink))
            copyScale (ids::depth, ids::height);
        if (manager.getBoolValue (ids::depthWidthLink))
            copyScale (ids::width, ids::depth);
        ++passes;
    } while (passes < manager.getNumScaleLinks());
}

void ScaleLinkSwitch::copyScale (const char* sourceId, const char* targetId)
{
    auto& manager = getApvtsManager();
    // Read and written normalised, so the value carries over unchanged between scales that share a
    // range.
    const auto value = manager.getNormalisedValue (sourceId);
    manager.beginChangeGesture (targetId);
    manager.setValueNotifyingHost (targetId, value);
    manager.endChangeGesture (targetId);
}
} // namespace zozavodi
