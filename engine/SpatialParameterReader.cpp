/*
 * Reads the spatial parameters of one manager into a Values snapshot. The constructor looks up
 * every parameter once. For the three choice parameters it also translates each choice name into
 * its meaning ahead of time, so read only loads values and indexes a vector. Values compares every
 * field, so two snapshots are equal only when nothing differs.
 */
#include "engine/SpatialParameterReader.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/ParameterValue.h"

namespace zozavodi
{
namespace
{
    // Returns the parameter, one meaning per choice index, and the meaning of an empty name, which
    // the constructor unpacks with std::tie.
    template <typename Meaning> auto makeChoice (ApvtsManager& manager, const char* id, Meaning meaningOf)
    {
        const auto* parameter = dynamic_cast<const juce::AudioParameterChoice*> (manager.getParameter (id));
        jassert (parameter != nullptr);

        std::vector<int> meanings;
        // When the lookup yields no choice parameter, the meanings stay empty and the pointer
        // null, so Choice::read always falls back to the empty name's meaning.
        if (parameter != nullptr)
            for (const auto& name : parameter->choices)
                meanings.push_back (meaningOf (name));
        // The text of an index outside the list is empty.
        return std::make_tuple (static_cast<const juce::RangedAudioParameter*> (parameter),
                                std::move (meanings),
                                meaningOf (juce::String()));
    }
} // namespace

bool SpatialParameterReader::Values::operator== (const Values& o) const noexcept
{
    // All twelve fields are compared with exact ==, so any changed value, however small, makes the
    // snapshots differ.
    return offset == o.offset && scale == o.scale && yaw == o.yaw && pitch == o.pitch && roll == o.roll &&
           gainStart == o.gainStart && gainEnd == o.gainEnd && eqStart == o.eqStart && eqEnd == o.eqEnd &&
           gainCurve == o.gainCurve && eqCurve == o.eqCurve && inputConfig == o.inputConfig;
}

SpatialParameterReader::SpatialParameterReader (ApvtsManager& manager)
    : x (manager.getParameter (ParameterIds::x))
    , y (manager.getParameter (ParameterIds::y))
    , z (manager.getParameter (ParameterIds::z))
    , yaw (manager.getParameter (ParameterIds::yaw))
    , pitch (manager.getParameter (ParameterIds::pitch))
    , roll (manager.getParameter (ParameterIds::roll))
    , width (manager.getParameter (ParameterIds::width))
    , height (manager.getParameter (ParameterIds::height))
    , depth (manager.getParameter (ParameterIds::depth))
    , gainStart (manager.getParameter (ParameterIds::distanceGainAttStart))
    , gainEnd (manager.getParameter (ParameterIds::distanceGainAttEnd))
    , eqStart (manager.getParameter (ParameterIds::distanceEqGainAttStart))
    , eqEnd (manager.getParameter (ParameterIds::distanceEqGainAttEnd))
{
    const auto curveOf = [] (const juce::String& name)
    { return static_cast<int> (getAttenuationCurveFromName (name)); };
    // The channel config translator gets 0 as its second argument for every name.
    const auto inputOf = [] (const juce::String& name) { return getChannelConfigFromName (name, 0); };

    std::tie (gainCurve.parameter, gainCurve.meanings, gainCurve.outsideMeaning) =
        makeChoice (manager, ParameterIds::distanceGainAttCurve, curveOf);
    std::tie (eqCurve.parameter, eqCurve.meanings, eqCurve.outsideMeaning) =
        makeChoice (manager, ParameterIds::distanceEqGainAttCurve, curveOf);
    std::tie (inputConfig.parameter, inputConfig.meanings, inputConfig.outsideMeaning) =
        makeChoice (manager, ParameterIds::inputChannelConfig, inputOf);
}

int SpatialParameterReader::Choice::read() const noexcept
{
    if (parameter == nullptr)
        return outsideMeaning;
    const auto index = readParameterIndex (parameter);
    // Any index outside [0, size) gives outsideMeaning: with three choices, index 3 or -1 returns
    // the empty name's meaning.
    return juce::isPositiveAndBelow (index, static_cast<int> (meanings.size())) ? meanings[static_cast<size_t> (index)]
                                                                                : outsideMeaning;
}

SpatialParameterReader::Values SpatialParameterReader::read() const noexcept
{
    Values values;
    values.offset = {readParameterValue (x), readParameterValue (y), readParameterValue (z)};
    values.scale = {readParameterValue (width), readParameterValue (depth), readParameterValue (height)};
    values.yaw = readParameterValue (yaw);
    values.pitch = readParameterValue (pitch);
    values.roll = readParameterValue (roll);
    values.gainStart = readParameterValue (gainStart);
    values.gainEnd = readParameterValue (gainEnd);
    values.eqStart = readParameterValue (eqStart);
    values.eqEnd = readParameterValue (eqEnd);
    // Curves are kept as int meanings in Choice and cast back to AttenuationCurve here.
    values.gainCurve = static_cast<AttenuationCurve> (gainCurve.read());
    values.eqCurve = static_cast<AttenuationCurve> (eqCurve.read());
    values.inputConfig = inputConfig.read();
    return values;
}
} // namespace zozavodi
