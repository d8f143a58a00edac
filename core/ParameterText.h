#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
/** How the parameters read a text a host or a user typed. A text that names no value of the
    parameter (not a number, not one of its choices, NaN or infinity) reads as NaN, which the VST3
    wrapper reports to the host as unreadable; the parameter then keeps its value. Pure; any
    thread. Numbers are read by NumberText, so a decimal comma reads as the point. */
struct ParameterText
{
    /** A float parameter's value in its own units for a text showing that value; NaN when unreadable. */
    static float ownValueFor (const juce::String& text);
    /** The same for the angles, which show whole degrees and hold radians. */
    static float radiansForDegreesText (const juce::String& text);

    /** Normalised values for a text, as the framework reads them, but NaN when unreadable. A
        switch reads its own texts, the framework's other words for them (yes, no, true, false; any
        case) and the numbers 0 and 1, as the Bypass parameter that the VST3 client adds does. */
    static float normalisedFor (const juce::AudioParameterInt& parameter, const juce::String& text);
    static float normalisedFor (const juce::AudioParameterBool& parameter, const juce::String& text);
    static float normalisedFor (const juce::AudioParameterChoice& parameter, const juce::String& text);
};
} // namespace zozavodi
