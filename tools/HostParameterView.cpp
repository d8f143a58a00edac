#include "HostParameterView.h"

#include "core/AngleUnits.h"
#include "core/NumberText.h"
#include "core/ParameterIds.h"

#include <cmath>

namespace zozavodi
{
juce::String formatNumber (double value)
{
    return NumberText::significant (value == 0.0 ? 0.0 : value, 6);
}

juce::String parameterIdText (const juce::String& hostParameterId)
{
    namespace ids = ParameterIds;
    static constexpr const char* known[] = {ids::x,
                                            ids::y,
                                            ids::z,
                                            ids::yaw,
                                            ids::pitch,
                                            ids::roll,
                                            ids::width,
                                            ids::height,
                                            ids::depth,
                                            ids::widthHeightLink,
                                            ids::heightDepthLink,
                                            ids::depthWidthLink,
                                            ids::distanceGainAttStart,
                                            ids::distanceGainAttEnd,
                                            ids::distanceGainAttCurve,
                                            ids::distanceEqGainAttStart,
                                            ids::distanceEqGainAttEnd,
                                            ids::distanceEqGainAttCurve,
                                            ids::distanceAttLink,
                                            ids::inputChannelConfig,
                                            ids::outputChannelConfig,
                                            ids::transcodingOrder,
                                            ids::wChannelGain,
                                            ids::masterGain};

    // The framework's VST3 wrapper publishes a string id as its hash with the top bit cleared.
    for (const auto* id : known)
        if (juce::String (static_cast<juce::uint32> (juce::String (id).hashCode()) & 0x7fffffffu) == hostParameterId)
            return id;
    return hostParameterId;
}

juce::String describeParameter (const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    const auto id =
        hosted != nullptr ? parameterIdText (hosted->getParameterID()) : juce::String (parameter.getParameterIndex());
    return id + "  \"" + parameter.getName (256) + "\" = " + parameter.getCurrentValueAsText();
}

namespace
{
    // More steps than this are a continuous range to a host (the framework's default is 0x7fffffff).
    constexpr int maxNamedSteps = 1024;
} // namespace

HostParameterView::HostParameterView (
    juce::String parameterId, int steps, bool canAutomate, TextForValue toText, ValueForText toValue)
    : id (std::move (parameterId))
    , numSteps (steps)
    , automatable (canAutomate)
    , textForValue (std::move (toText))
    , valueForText (std::move (toValue))
{
}

HostParameterView HostParameterView::of (const juce::String& id, const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = &parameter;
    ValueForText valueForText = [hosted] (const juce::String& text) { return hosted->getValueForText (text); };

    // The angles hold radians but show and read degrees, as a host's user types them; the
    // tool's values are in the parameters' own units, so they reach the plug-in in degrees.
    if (id == ParameterIds::yaw || id == ParameterIds::pitch || id == ParameterIds::roll)
        valueForText = [hosted] (const juce::String& text)
        {
            const auto radians = NumberText::readWhole (text);
            return hosted->getValueForText (
                radians ? NumberText::significant (AngleUnits::radiansToDegrees (*radians), 17) : text);
        };

    return {id,
            parameter.getNumSteps(),
            parameter.isAutomatable(),
            [hosted] (float normalised) { return hosted->getText (normalised, 256); },
            std::move (valueForText)};
}

float HostParameterView::normalisedFor (double ownValue) const
{
    return valueForText (NumberText::significant (ownValue, 17));
}

juce::StringArray HostParameterView::stepNames() const
{
    juce::StringArray names;
    if (numSteps < 2 || numSteps > maxNamedSteps)
        return names;
    for (int step = 0; step < numSteps; ++step)
        names.add (textForValue (static_cast<float> (step) / static_cast<float> (numSteps - 1)));
    return names;
}

std::optional<juce::Range<double>> HostParameterView::rangeInOwnUnits() const
{
    // Most parameters display their own units ("-3.00", "-20.0dB", "7"): their range is what
    // the host shows at the ends, provided values placed inside it land where expected.
    // A parameter that displays other units (radians shown as degrees) fails that check.
    const auto low = NumberText::read (textForValue (0.0f));
    const auto high = NumberText::read (textForValue (1.0f));
    if (low && high && *low < *high)
    {
        const auto span = *high - *low;
        const auto quarter = normalisedFor (*low + span * 0.25);
        const auto threeQuarters = normalisedFor (*low + span * 0.75);
        if (normalisedFor (*low) <= 0.001f && normalisedFor (*high) >= 0.999f && quarter > 0.1f && quarter < 0.4f &&
            threeQuarters > 0.6f && threeQuarters < 0.9f)
            return juce::Range<double> (*low, *high);
    }

    // Otherwise probe: the plug-in clamps what it reads, so the ends are where its normalised
    // value stops moving. Find a value strictly inside, then bisect towards each end.
    const auto inside = [this] (double x)
    {
        const auto normalised = normalisedFor (x);
        return normalised > 0.0f && normalised < 1.0f;
    };

    std::optional<double> start;
    for (int power = -8; power <= 40 && ! start; ++power)
        for (const auto sign : {1.0, -1.0})
            if (const auto x = sign * std::ldexp (1.0, power); ! start && inside (x))
                start = x;
    if (! start && inside (0.0))
        start = 0.0;
    if (! start)
        return std::nullopt;

    const auto findEnd = [&] (double direction) -> std::optional<double>
    {
        auto in = *start;
        std::optional<double> out;
        for (int power = -8; power <= 60 && ! out; ++power)
            if (const auto x = *start + direction * std::ldexp (1.0, power); ! inside (x))
                out = x;
            else
                in = x;
        if (! out)
            return std::nullopt;
        for (int i = 0; i < 80; ++i)
        {
            const auto middle = 0.5 * (in + *out);
            (inside (middle) ? in : *out) = middle;
        }
        return *out;
    };

    const auto lowEnd = findEnd (-1.0);
    const auto highEnd = findEnd (1.0);
    // A decreasing parameter saturates the other way round: nothing sure to report then.
    if (! lowEnd || ! highEnd || normalisedFor (*lowEnd) > 0.0f || normalisedFor (*highEnd) < 1.0f)
        return std::nullopt;
    return juce::Range<double> (*lowEnd, *highEnd);
}

HostParameterView::Resolution HostParameterView::resolve (const juce::String& rawText) const
{
    const auto text = rawText.trim();
    const auto failure = [this] (const juce::String& message) { return Resolution{std::nullopt, id + ": " + message}; };

    const auto names = stepNames();
    bool namesAreNumbers = ! names.isEmpty();
    for (int step = 0; step < names.size(); ++step)
    {
        if (names[step].equalsIgnoreCase (text))
            return {static_cast<float> (step) / static_cast<float> (names.size() - 1), {}};
        namesAreNumbers = namesAreNumbers && NumberText::readWhole (names[step]).has_value();
    }
    if (! names.isEmpty() && ! namesAreNumbers)
        return failure ("\"" + text + "\" is not one of " + names.joinIntoString (", "));

    const auto value = NumberText::readWhole (text);
    if (! value)
        return failure ("\"" + text + "\" is not a number");

    const auto normalised = normalisedFor (*value);
    if (normalised > 0.0f && normalised < 1.0f)
        return {normalised, {}};

    // The plug-in clamped the value, or it sits on an end: tell the two apart by the range.
    if (const auto range = rangeInOwnUnits())
    {
        const auto tolerance = 1.0e-6 * std::max (1.0, range->getLength());
        if (*value < range->getStart() - tolerance || *value > range->getEnd() + tolerance)
            return failure (formatNumber (*value) + " is out of range (" + formatNumber (range->getStart()) + " to " +
                            formatNumber (range->getEnd()) + ")");
    }
    return {juce::jlimit (0.0f, 1.0f, normalised), {}};
}
} // namespace zozavodi
