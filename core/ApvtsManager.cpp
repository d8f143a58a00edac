#include "core/ApvtsManager.h"

#include "core/AttenuationCurve.h"
#include "core/ChannelConfigs.h"
#include "core/UnautomatableParameter.h"
#include "core/ParameterIds.h"

namespace zozavodi
{
ApvtsManager::ApvtsManager (juce::AudioProcessor& processor,
                            IPreferredChannelConfigProvider*,
                            IAudioStateProvider*)
    : parameters (processor, nullptr, "Parameters", createParameterLayout())
{
}

juce::AudioProcessorValueTreeState::ParameterLayout ApvtsManager::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    using Choice = juce::AudioParameterChoice;
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    constexpr float pi = juce::MathConstants<float>::pi;
    // Distance from the listener to a corner of the +-3 cube every source is clamped to.
    constexpr float maxStartDistance = 5.1961522f;
    const float defaultEndDistance = maxStartDistance * 1.1f;

    const auto formatted = [] (const char* format)
    {
        return FloatAttributes().withStringFromValueFunction ([format] (float value, int)
                                                              { return juce::String::formatted (format, value); });
    };
    const auto degrees = FloatAttributes().withStringFromValueFunction (
        [] (float value, int)
        { return juce::String (juce::roundToInt (static_cast<double> (value) * 360.0 / 6.283185307179586)); });
    const auto range = [] (float start, float end) { return juce::NormalisableRange<float> (start, end); };
    const auto id = [] (const char* name) { return juce::ParameterID { name, 0 }; };

    const auto namesOf = [] (const std::set<int>& ids)
    {
        juce::StringArray names;
        for (const auto configId : ids)
            names.add (getChannelConfigName (configId));
        return names;
    };
    juce::StringArray curveNames;
    for (const auto& entry : attenuationCurveNames)
        curveNames.add (entry.second);
    const auto defaultCurve = getAttenuationCurveIndex (AttenuationCurve::Cosine);

    auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("Gropup", "Global", "|");

    group->addChild (std::make_unique<Float> (id (ParameterIds::wChannelGain), "Density", range (-3.0f, 0.0f), 0.0f,
                                              FloatAttributes().withStringFromValueFunction (
                                                  [] (float value, int) { return juce::String (value, 1); })));
    group->addChild (std::make_unique<Float> (id (ParameterIds::masterGain), "Master Gain", range (-20.0f, 12.0f), 0.0f,
                                              FloatAttributes().withStringFromValueFunction (
                                                  [] (float value, int)
                                                  { return juce::String::formatted ("%0.1f", value) + "dB"; })));
    group->addChild (std::make_unique<juce::AudioParameterInt> (
        id (ParameterIds::transcodingOrder), "Transcoding Ambisonic Order", 1, 7, 7,
        juce::AudioParameterIntAttributes().withStringFromValueFunction (
            [] (int value, int) { return juce::String (static_cast<float> (value), 0); })));

    group->addChild (std::make_unique<Float> (id (ParameterIds::x), "X", range (-3.0f, 3.0f), 0.0f, formatted ("%0.2f")));
    group->addChild (std::make_unique<Float> (id (ParameterIds::y), "Y", range (-3.0f, 3.0f), 0.0f, formatted ("%0.2f")));
    group->addChild (std::make_unique<Float> (id (ParameterIds::z), "Z", range (-3.0f, 3.0f), 0.0f, formatted ("%0.2f")));
    group->addChild (std::make_unique<Float> (id (ParameterIds::yaw), "Yaw", range (-pi, pi), 0.0f, degrees));
    group->addChild (std::make_unique<Float> (id (ParameterIds::pitch), "Pitch", range (-pi, pi), 0.0f, degrees));
    group->addChild (std::make_unique<Float> (id (ParameterIds::roll), "Roll", range (-pi, pi), 0.0f, degrees));
    group->addChild (std::make_unique<Float> (id (ParameterIds::width), "Width", range (0.0f, 3.0f), 1.0f, formatted ("%0.1f")));
    group->addChild (std::make_unique<Float> (id (ParameterIds::height), "Height", range (0.0f, 3.0f), 1.0f, formatted ("%0.1f")));
    group->addChild (std::make_unique<Float> (id (ParameterIds::depth), "Depth", range (0.0f, 3.0f), 1.0f, formatted ("%0.1f")));
    group->addChild (std::make_unique<juce::AudioParameterBool> (id (ParameterIds::widthHeightLink), "Width Height Link", false));
    group->addChild (std::make_unique<juce::AudioParameterBool> (id (ParameterIds::heightDepthLink), "Height Depth Link", false));
    group->addChild (std::make_unique<juce::AudioParameterBool> (id (ParameterIds::depthWidthLink), "Depth Width Link", false));

    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceGainAttStart), "Gain Attenuation Start",
                                                                      range (0.0f, maxStartDistance), 1.0f, formatted ("%0.2f")));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceGainAttEnd), "Gain Attenuation End",
                                                                      range (0.0f, 20.0f), defaultEndDistance, formatted ("%0.2f")));
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::distanceGainAttCurve), "Gain Attenuation Curve",
                                                                       curveNames, defaultCurve));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceEqGainAttStart), "EQ Attenuation Start",
                                                                      range (0.0f, maxStartDistance), 1.0f, formatted ("%0.2f")));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceEqGainAttEnd), "EQ Attenuation End",
                                                                      range (0.0f, 20.0f), defaultEndDistance, formatted ("%0.2f")));
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::distanceEqGainAttCurve), "EQ Attenuation Curve",
                                                                       curveNames, defaultCurve));
    group->addChild (std::make_unique<juce::AudioParameterBool> (id (ParameterIds::distanceAttLink), "Distance Attenuation Link", false));

    const auto inputs = getSupportedInputChannelConfigs();
    const auto outputs = getSupportedOutputChannelConfigs();
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::inputChannelConfig), "Input Channel Config",
                                                                       namesOf (inputs),
                                                                       getChannelConfigIndex (ChannelConfigId::monoInput, 0)));
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::outputChannelConfig), "Output Channel Config",
                                                                       namesOf (outputs),
                                                                       getChannelConfigIndex (ChannelConfigId::binaural, 1)));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::move (group));
    return layout;
}

float ApvtsManager::getValue (const juce::String& id)
{
    if (auto* parameter = parameters.getParameter (id))
        return parameter->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter->getValue()));
    return 0.0f;
}

int ApvtsManager::getIntValue (const juce::String& id) { return juce::roundToInt (getValue (id)); }

juce::String ApvtsManager::getValueText (const juce::String& id)
{
    if (auto* parameter = parameters.getParameter (id))
        return parameter->getCurrentValueAsText();
    return {};
}

int ApvtsManager::getCurrentChannelConfig (int io)
{
    return getChannelConfigFromName (getValueText (io == 0 ? ParameterIds::inputChannelConfig
                                                           : ParameterIds::outputChannelConfig),
                                     io);
}
} // namespace zozavodi
