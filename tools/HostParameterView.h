#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace zozavodi
{
/** What a host knows of one plug-in parameter, and how it turns a user's text into the
    normalised value it sends. A VST3 host sees no plain range, only the plug-in's own text
    conversions and a step count, so everything here goes through those. */
class HostParameterView
{
public:
    using TextForValue = std::function<juce::String (float normalised)>;
    using ValueForText = std::function<float (const juce::String& text)>;

    HostParameterView (
        juce::String id, int numSteps, bool automatable, TextForValue textForValue, ValueForText valueForText);

    /** Message thread: hosted parameters convert text under the message manager's lock. */
    static HostParameterView of (const juce::String& id, const juce::AudioProcessorParameter& parameter);

    struct Resolution
    {
        std::optional<float> normalised; // set on success
        juce::String error;              // one line otherwise
    };

    /** A choice name (any case) for a parameter of named steps, else a number in the
        parameter's own units, checked against its range. */
    Resolution resolve (const juce::String& text) const;

    /** The names of the steps of a parameter with few steps, lowest first; empty otherwise. */
    juce::StringArray stepNames() const;

    /** The ends of the parameter's range in its own units, found by probing the plug-in's text
        conversion (which clamps); nothing when no value inside the range can be found. */
    std::optional<juce::Range<double>> rangeInOwnUnits() const;

    juce::String textFor (float normalised) const { return textForValue (normalised); }
    const juce::String& getId() const { return id; }
    bool isAutomatable() const { return automatable; }

private:
    float normalisedFor (double ownValue) const;

    juce::String id;
    int numSteps;
    bool automatable;
    TextForValue textForValue;
    ValueForText valueForText;
};

/** The plug-in's string id ("MasterGain") behind the number a VST3 host knows a parameter by;
    the number itself for a parameter that is not ours (the wrapper's bypass). */
juce::String parameterIdText (const juce::String& hostParameterId);

/** One line of what a host shows of a parameter: id text, name and value text. */
juce::String describeParameter (const juce::AudioProcessorParameter& parameter);

/** Formats a number briefly for messages: "3", "-0.5", "3.14159". */
juce::String formatNumber (double value);
} // namespace zozavodi
