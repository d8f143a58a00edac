#pragma once

#include "core/AttenuationCurve.h"
#include "core/Position3D.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <vector>

namespace zozavodi
{
class ApvtsManager;

/** Reads, on the audio thread, the parameters that place and attenuate the sources: the values the
    host set for this block, through parameter objects looked up once, with no string built or
    compared and nothing allocated. Each value is read as the managers read it, so both sides
    compute from the same numbers. */
class SpatialParameterReader
{
public:
    struct Values
    {
        Position3D offset;
        /** Width, Depth and Height: the factors for x, y and z. */
        Position3D scale;
        float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
        float gainStart = 0.0f, gainEnd = 0.0f, eqStart = 0.0f, eqEnd = 0.0f;
        AttenuationCurve gainCurve = AttenuationCurve::Cosine, eqCurve = AttenuationCurve::Cosine;
        int inputConfig = 0;

        bool operator== (const Values& other) const noexcept;
        bool operator!= (const Values& other) const noexcept { return ! (*this == other); }
    };

    /** Message thread. */
    explicit SpatialParameterReader (ApvtsManager& manager);

    /** Any thread; never allocates or locks. */
    Values read() const noexcept;

private:
    struct Choice
    {
        const juce::RangedAudioParameter* parameter = nullptr;
        /** What each choice index stands for, and what an index outside the list stands for. */
        std::vector<int> meanings;
        int outsideMeaning = 0;

        int read() const noexcept;
    };

    const juce::RangedAudioParameter *x, *y, *z, *yaw, *pitch, *roll, *width, *height, *depth;
    const juce::RangedAudioParameter *gainStart, *gainEnd, *eqStart, *eqEnd;
    Choice gainCurve, eqCurve, inputConfig;
};
} // namespace zozavodi
