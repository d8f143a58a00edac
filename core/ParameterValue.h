#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** How the system reads a parameter: the host's normalised value clamped to 0..1 (a host may
    send one outside it; a NaN counts as 0), in the parameter's own units. The message-thread
    managers and the audio thread both read through here, from parameter objects looked up once,
    so they see the same number. Any thread; no allocation, lock or string. Null reads 0. */
float readParameterValue (const juce::RangedAudioParameter* parameter) noexcept;

/** The same, rounded to the nearest whole number: a choice's index, an integer parameter's value. */
int readParameterIndex (const juce::RangedAudioParameter* parameter) noexcept;
} // namespace zozavodi
