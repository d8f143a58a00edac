/*
 * Binds a link switch to the distance attenuation link parameter. When the link turns on, it
 * copies the gain attenuation's curve, start and end onto the distance shelf's matching
 * parameters.
 */
#include "ui/DistanceAttLinkSwitch.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
DistanceAttLinkSwitch::DistanceAttLinkSwitch (ApvtsManager& manager)
    : LinkSwitch (manager)
{
    setParameterId (ParameterIds::distanceAttLink);
}

void DistanceAttLinkSwitch::onLinkToggled (bool isOn)
{
    if (isOn)
        copyGainToEq();
}

void DistanceAttLinkSwitch::copyGainToEq()
{
    namespace ids = ParameterIds;
    // Each pair shares one range (and one list of curves), so the normalised value copies exactly.
    const std::pair<const char*, const char*> pairs[]{{ids::distanceGainAttCurve, ids::distanceEqGainAttCurve},
                                                      {ids::distanceGainAttStart, ids::distanceEqGainAttStart},
                                                      {ids::distanceGainAttEnd, ids::distanceEqGainAttEnd}};
    auto& manager = getApvtsManager();
    for (const auto& [gainId, eqId] : pairs)
    {
        // The gain side is read as a normalised 0 to 1 value and written unchanged, so a start at
        // half its range lands at half the shelf's range.
        const auto value = manager.getNormalisedValue (gainId);
        // Wrapping each write in its own begin and end lets the host record each shelf parameter
        // as a separate edit.
        manager.beginChangeGesture (eqId);
        manager.setValueNotifyingHost (eqId, value);
        manager.endChangeGesture (eqId);
    }
}
} // namespace zozavodi
