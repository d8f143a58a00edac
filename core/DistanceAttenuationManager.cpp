/*
 * Keeps 24 attenuation slots in step with the source positions and six distance parameters.
 * Republished positions and the audio state's prepareToPlay broadcast run update at once, while
 * parameter changes only request staleUpdate, which calls update later. update reads the settings
 * once. It then writes each slot's gain and, once a sample rate is known, its high-shelf
 * coefficients.
 */
#include "core/DistanceAttenuationManager.h"

#include "core/ParameterIds.h"

#include <algorithm>

namespace zozavodi
{
namespace
{
    // The one list used to subscribe, to unsubscribe and to filter parameterChanged, so the three
    // cannot drift apart.
    const char* const attenuationIds[] = {ParameterIds::distanceGainAttStart,
                                          ParameterIds::distanceGainAttEnd,
                                          ParameterIds::distanceGainAttCurve,
                                          ParameterIds::distanceEqGainAttStart,
                                          ParameterIds::distanceEqGainAttEnd,
                                          ParameterIds::distanceEqGainAttCurve};
} // namespace

DistanceAttenuationManager::DistanceAttenuationManager (SourceGroupPositionManager& sourceGroupManager,
                                                        IParameterValueProvider& parameterProvider,
                                                        IAudioStateProvider* audioStateProvider)
    : slots (numSlots)
    , sourceGroup (sourceGroupManager)
    , parameters (parameterProvider)
    , audioState (audioStateProvider)
    , gainAttenuation (parameterProvider)
    , eqAttenuation (parameterProvider)
{
    for (const auto* id : attenuationIds)
        parameters.addParameterListener (id, this);
    sourceGroup.addChangeListener (this);
    if (audioState != nullptr)
        audioState->addChangeListener (this);

    // Flat until the first computation, which follows the first prepareToPlay.
    for (auto& slot : slots)
        slot.setEqCoefficients (SourceAttenuation::Coefficients::makeHighShelf (48000.0, 2000.0f, 1.0f, 1.0f));
}

// Drops every subscription the constructor made, then clears the weak-reference master so weak
// references to this manager read null.
DistanceAttenuationManager::~DistanceAttenuationManager()
{
    for (const auto* id : attenuationIds)
        parameters.removeParameterListener (id, this);
    sourceGroup.removeChangeListener (this);
    if (audioState != nullptr)
        audioState->removeChangeListener (this);
    masterReference.clear();
}

void DistanceAttenuationManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The audio state broadcasts after each prepareToPlay, so a new sample rate rebuilds every
    // shelf.
    if (source == &sourceGroup || (audioState != nullptr && source == audioState))
        update();
}

void DistanceAttenuationManager::parameterChanged (const juce::String& id, float)
{
    // Ids outside the six are ignored. A listened id only requests the deferred update, so a call
    // from the audio thread does no computing here.
    for (const auto* listened : attenuationIds)
        if (id == listened)
        {
            staleUpdate.request();
            return;
        }
}

SourceAttenuation::Coefficients::Ptr DistanceAttenuationManager::makeShelfCoefficients (double sampleRate,
                                                                                        float gainFactor)
{
    ShelfCoefficients shelf;
    // Fails while no usable rate is known, for example 0 when there is no audio state.
    if (! computeDistanceShelf (sampleRate, gainFactor, shelf))
        return nullptr;

    // Already normalised, so a0 is 1 and the framework's own normalisation leaves them exact.
    return new SourceAttenuation::Coefficients (shelf[0], shelf[1], shelf[2], 1.0f, shelf[3], shelf[4]);
}

void DistanceAttenuationManager::update()
{
    sourceGroup.getSourcePositions (positions);
    // With no sources, every slot keeps its last gain and coefficients.
    if (positions.empty())
        return;

    const auto sampleRate = audioState != nullptr ? audioState->getCurrentSampleRate() : 0.0;
    // Sources past the slots are not rendered.
    const auto count = std::min (positions.size(), slots.size());

    const auto gainStart = gainAttenuation.getStart(), gainEnd = gainAttenuation.getEnd();
    const auto eqStart = eqAttenuation.getStart(), eqEnd = eqAttenuation.getEnd();
    const auto gainCurve = gainAttenuation.getCurve(), eqCurve = eqAttenuation.getCurve();

    // Example: 30 positions update slots 0 to 23; 5 positions update slots 0 to 4 and leave slots
    // 5 to 23 as they were.
    for (size_t i = 0; i < count; ++i)
    {
        const auto& position = positions[i];
        auto& slot = slots[i];

        slot.gain.store (computeDistanceAttenuation (position, gainStart, gainEnd, gainCurve));

        // The shelf's gain comes from the separate EQ start, end and curve, not from the gain
        // settings.
        const auto shelfGain = computeShelfGainFactor (computeDistanceAttenuation (position, eqStart, eqEnd, eqCurve));
        // While no rate is known the slot keeps its previous coefficients.
        if (auto coefficients = makeShelfCoefficients (sampleRate, shelfGain))
            slot.setEqCoefficients (std::move (coefficients));
    }
}
} // namespace zozavodi
