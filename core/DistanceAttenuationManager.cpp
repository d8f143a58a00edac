#include "core/DistanceAttenuationManager.h"

#include "core/MessageThreadUpdate.h"
#include "core/ParameterIds.h"

#include <algorithm>

namespace zozavodi
{
namespace
{
    const char* const attenuationIds[] = { ParameterIds::distanceGainAttStart,   ParameterIds::distanceGainAttEnd,
                                           ParameterIds::distanceGainAttCurve,   ParameterIds::distanceEqGainAttStart,
                                           ParameterIds::distanceEqGainAttEnd,   ParameterIds::distanceEqGainAttCurve };

    constexpr float shelfCornerHz = 4000.0f;
    constexpr double maxCornerToSampleRate = 0.45;
} // namespace

DistanceAttenuationManager::DistanceAttenuationManager (SourceGroupPositionManager& sourceGroupManager,
                                                        IParameterValueProvider& parameterProvider,
                                                        IAudioStateProvider* audioStateProvider)
    : slots (numSlots),
      sourceGroup (sourceGroupManager),
      parameters (parameterProvider),
      audioState (audioStateProvider),
      gainAttenuation (parameterProvider),
      eqAttenuation (parameterProvider)
{
    selfReference = this;
    for (const auto* id : attenuationIds)
        parameters.addParameterListener (id, this);
    sourceGroup.addChangeListener (this);
    if (audioState != nullptr)
        audioState->addChangeListener (this);

    // Flat until the first computation, which follows the first prepareToPlay.
    for (auto& slot : slots)
        slot.setEqCoefficients (SourceAttenuation::Coefficients::makeHighShelf (48000.0, 2000.0f, 1.0f, 1.0f));
}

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
    if (source == &sourceGroup || (audioState != nullptr && source == audioState))
        update();
}

void DistanceAttenuationManager::parameterChanged (const juce::String& id, float)
{
    for (const auto* listened : attenuationIds)
        if (id == listened)
        {
            updateOnMessageThread (selfReference);
            return;
        }
}

SourceAttenuation::Coefficients::Ptr DistanceAttenuationManager::makeShelfCoefficients (double sampleRate, float gainFactor)
{
    // Before the host gives a rate (a state restored ahead of prepareToPlay) there is nothing to design for.
    if (! (sampleRate > 0.0))
        return nullptr;

    const auto corner = std::min (shelfCornerHz, static_cast<float> (sampleRate * maxCornerToSampleRate));
    return SourceAttenuation::Coefficients::makeHighShelf (sampleRate, corner, 1.0f, gainFactor);
}

void DistanceAttenuationManager::update()
{
    sourceGroup.getSourcePositions (positions);
    if (positions.empty())
        return;

    const auto sampleRate = audioState != nullptr ? audioState->getCurrentSampleRate() : 0.0;
    // Sources past the slots are not rendered.
    const auto count = std::min (positions.size(), slots.size());

    for (size_t i = 0; i < count; ++i)
    {
        const auto& position = positions[i];
        auto& slot = slots[i];

        slot.gain.store (gainAttenuation.getAttenuation (position));

        const auto shelfGain = static_cast<float> (std::max (minimumShelfGain, static_cast<double> (eqAttenuation.getAttenuation (position))));
        // While no rate is known the slot keeps its previous coefficients.
        if (auto coefficients = makeShelfCoefficients (sampleRate, shelfGain))
            slot.setEqCoefficients (std::move (coefficients));
    }
}
} // namespace zozavodi
