/*
 * Builds the plug-in's parameter layout and wraps the AudioProcessorValueTreeState in id-based
 * getters and setters that clamp values, follow links and open gestures before the host hears of a
 * change. The rotation, source-group, spherical and distance managers are built on this object as
 * their parameter source, and reads of position, spherical values and attenuation pass through to
 * them. Setters for linked parameters, such as the scale links and the distance-attenuation link,
 * spread one request over every linked parameter. isParameterActive decides from the current input
 * and output channel configurations which controls have any effect.
 */
#include "core/ApvtsManager.h"

#include "core/AngleUnits.h"
#include "core/AttenuationCurve.h"
#include "core/ChannelConfigs.h"
#include "core/DistanceAttenuationManager.h"
#include "core/NumberText.h"
#include "core/ParameterIds.h"
#include "core/ParameterText.h"
#include "core/ParameterValue.h"
#include "core/RotationMatrixManager.h"
#include "core/SourceGroupPositionManager.h"
#include "core/SphericalPositionManager.h"
#include "core/TextReadingParameter.h"
#include "core/UnautomatableParameter.h"

namespace zozavodi
{
namespace
{
    // Keeps an attenuation start below its end (and the end above its start).
    constexpr float attenuationSeparation = 0.0001f;

    // io 0 is input and 1 is output; any other value gives nullptr, which callers turn into doing
    // nothing or into ChannelConfigId::invalid.
    const char* configParameterFor (int io)
    {
        if (io == 0)
            return ParameterIds::inputChannelConfig;
        if (io == 1)
            return ParameterIds::outputChannelConfig;
        return nullptr;
    }

    // The framework hands an out-of-range normalised value to the host unchanged.
    void setClampedNotifyingHost (juce::RangedAudioParameter& parameter, float normalisedValue)
    {
        // For example, a drag that computes 1.2 is sent as 1.
        parameter.setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalisedValue));
    }

    // Whole degrees, as the angle parameters show them.
    juce::String degreesText (float angleRadians)
    {
        // For example, pi/2 shows as 90, and 0.01 rad (about 0.57 degrees) rounds to 1.
        return juce::String (juce::roundToInt (AngleUnits::radiansToDegrees (static_cast<double> (angleRadians))));
    }

    // Fixed decimals without the sign of a value that shows as zero: "-0.00" would read back as 0,
    // whose text is "0.00", so a host's text would not survive a round trip.
    juce::String decimalsText (float value, int places)
    {
        const auto text = NumberText::fixed (static_cast<double> (value), places);
        // Only texts made of minus signs, zeros and a point lose their sign: when -0.004 at 2
        // places gives "-0.00", "0.00" is shown, while "-0.01" keeps its sign because it holds a
        // 1.
        return text.startsWithChar ('-') && text.containsOnly ("-0.") ? text.substring (1) : text;
    }
} // namespace

ApvtsManager::ApvtsManager (juce::AudioProcessor& processor,
                            IPreferredChannelConfigProvider*,
                            IAudioStateProvider* audioState)
    : parameters (processor, nullptr, "Parameters", createParameterLayout())
{
    // Built in dependency order: the source-group manager takes the rotation manager, and the
    // distance manager takes the source-group manager.
    rotationManager = std::make_unique<RotationMatrixManager> (*this);
    sourceGroupManager = std::make_unique<SourceGroupPositionManager> (*rotationManager, *this, *this, *this);
    sphericalManager = std::make_unique<SphericalPositionManager<double>> (*this, *this, *this);
    distanceManager = std::make_unique<DistanceAttenuationManager> (*sourceGroupManager, *this, audioState);
}

ApvtsManager::~ApvtsManager()
{
    // Each manager unregisters its listeners from the tree and from the managers it follows.
    distanceManager.reset();
    sourceGroupManager.reset();
    sphericalManager.reset();
    rotationManager.reset();
}

juce::AudioProcessorValueTreeState::ParameterLayout ApvtsManager::createParameterLayout()
{
    using Float = juce::AudioParameterFloat;
    // A text that names no value reads as NaN: the host is told so, and the value stays.
    using Choice = TextReadingParameter<juce::AudioParameterChoice>;
    using Bool = TextReadingParameter<juce::AudioParameterBool>;
    using Int = TextReadingParameter<juce::AudioParameterInt>;
    using FloatAttributes = juce::AudioParameterFloatAttributes;

    constexpr float pi = juce::MathConstants<float>::pi;
    // Distance from the listener to a corner of the +-3 cube every source is clamped to.
    constexpr float maxStartDistance = 5.1961522f;
    // The default end lies 10% beyond the farthest start, about 5.72.
    const float defaultEndDistance = maxStartDistance * 1.1f;

    // The same texts in every locale (hosts may set the user's): see NumberText.
    const auto decimals = [] (int places, const char* unit = "")
    {
        // Each call builds its own attributes, so places and unit are fixed per parameter; the
        // unit is appended directly to the NumberText::fixed text, with no space.
        return FloatAttributes()
            .withStringFromValueFunction ([places, unit] (float value, int)
                                          { return decimalsText (value, places) + unit; })
            .withValueFromStringFunction (ParameterText::ownValueFor);
    };
    // Shown in whole degrees and read back in degrees, so that a typed "90" is a quarter turn.
    const auto degrees = FloatAttributes()
                             .withStringFromValueFunction ([] (float value, int) { return degreesText (value); })
                             .withValueFromStringFunction (ParameterText::radiansForDegreesText);
    // A linear range with no step and no skew, so normalised 0.5 is the midpoint.
    const auto range = [] (float start, float end) { return juce::NormalisableRange<float> (start, end); };
    // Every parameter id uses version hint 0.
    const auto id = [] (const char* name) { return juce::ParameterID{name, 0}; };

    // Names follow the set's ascending id order; getCurrentChannelConfig later maps the chosen
    // name back to an id.
    const auto namesOf = [] (const std::set<int>& ids)
    {
        juce::StringArray names;
        for (const auto configId : ids)
            names.add (getChannelConfigName (configId));
        return names;
    };
    juce::StringArray curveNames;
    // Curve names come in the map's key order; the default choice index is looked up from the
    // curve itself.
    for (const auto& entry : attenuationCurveNames)
        curveNames.add (entry.second);
    const auto defaultCurve = getAttenuationCurveIndex (AttenuationCurve::Cosine);

    auto group = std::make_unique<juce::AudioProcessorParameterGroup> ("Gropup", "Global", "|");

    group->addChild (
        std::make_unique<Float> (id (ParameterIds::wChannelGain), "Density", range (-3.0f, 0.0f), 0.0f, decimals (1)));
    group->addChild (std::make_unique<Float> (
        id (ParameterIds::masterGain), "Master Gain", range (-20.0f, 12.0f), 0.0f, decimals (1, "dB")));
    // Order from 1 to 7, default 7, shown as the bare number.
    group->addChild (std::make_unique<Int> (id (ParameterIds::transcodingOrder),
                                            "Transcoding Ambisonic Order",
                                            1,
                                            7,
                                            7,
                                            juce::AudioParameterIntAttributes().withStringFromValueFunction (
                                                [] (int value, int) { return juce::String (value); })));

    // The three offsets share -3 to 3, which setPosition's normalisation relies on.
    group->addChild (std::make_unique<Float> (id (ParameterIds::x), "X", range (-3.0f, 3.0f), 0.0f, decimals (2)));
    group->addChild (std::make_unique<Float> (id (ParameterIds::y), "Y", range (-3.0f, 3.0f), 0.0f, decimals (2)));
    group->addChild (std::make_unique<Float> (id (ParameterIds::z), "Z", range (-3.0f, 3.0f), 0.0f, decimals (2)));
    // Angles are held in radians over a full turn, -pi to pi, but shown and typed in whole
    // degrees.
    group->addChild (std::make_unique<Float> (id (ParameterIds::yaw), "Yaw", range (-pi, pi), 0.0f, degrees));
    group->addChild (std::make_unique<Float> (id (ParameterIds::pitch), "Pitch", range (-pi, pi), 0.0f, degrees));
    group->addChild (std::make_unique<Float> (id (ParameterIds::roll), "Roll", range (-pi, pi), 0.0f, degrees));
    // Width, height and depth share 0 to 3, so setScale can hand one normalised value to all
    // three.
    group->addChild (
        std::make_unique<Float> (id (ParameterIds::width), "Width", range (0.0f, 3.0f), 1.0f, decimals (1)));
    group->addChild (
        std::make_unique<Float> (id (ParameterIds::height), "Height", range (0.0f, 3.0f), 1.0f, decimals (1)));
    group->addChild (
        std::make_unique<Float> (id (ParameterIds::depth), "Depth", range (0.0f, 3.0f), 1.0f, decimals (1)));
    group->addChild (std::make_unique<Bool> (id (ParameterIds::widthHeightLink), "Width Height Link", false));
    group->addChild (std::make_unique<Bool> (id (ParameterIds::heightDepthLink), "Height Depth Link", false));
    group->addChild (std::make_unique<Bool> (id (ParameterIds::depthWidthLink), "Depth Width Link", false));

    // Start ranges end at maxStartDistance while end ranges reach 20; setAttenuationStart and
    // setAttenuationEnd keep each start below its end.
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceGainAttStart),
                                                                      "Gain Attenuation Start",
                                                                      range (0.0f, maxStartDistance),
                                                                      1.0f,
                                                                      decimals (2)));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceGainAttEnd),
                                                                      "Gain Attenuation End",
                                                                      range (0.0f, 20.0f),
                                                                      defaultEndDistance,
                                                                      decimals (2)));
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (
        id (ParameterIds::distanceGainAttCurve), "Gain Attenuation Curve", curveNames, defaultCurve));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceEqGainAttStart),
                                                                      "EQ Attenuation Start",
                                                                      range (0.0f, maxStartDistance),
                                                                      1.0f,
                                                                      decimals (2)));
    group->addChild (std::make_unique<UnautomatableParameter<Float>> (id (ParameterIds::distanceEqGainAttEnd),
                                                                      "EQ Attenuation End",
                                                                      range (0.0f, 20.0f),
                                                                      defaultEndDistance,
                                                                      decimals (2)));
    group->addChild (std::make_unique<UnautomatableParameter<Choice>> (
        id (ParameterIds::distanceEqGainAttCurve), "EQ Attenuation Curve", curveNames, defaultCurve));
    // Turning on this link makes the attenuation setters change the gain and EQ settings together.
    group->addChild (std::make_unique<Bool> (id (ParameterIds::distanceAttLink), "Distance Attenuation Link", false));

    const auto inputs = getSupportedInputChannelConfigs();
    const auto outputs = getSupportedOutputChannelConfigs();
    // Defaults are mono input and binaural output; the second argument of getChannelConfigIndex
    // names the side, 0 for input and 1 for output.
    group->addChild (
        std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::inputChannelConfig),
                                                          "Input Channel Config",
                                                          namesOf (inputs),
                                                          getChannelConfigIndex (ChannelConfigId::monoInput, 0)));
    group->addChild (
        std::make_unique<UnautomatableParameter<Choice>> (id (ParameterIds::outputChannelConfig),
                                                          "Output Channel Config",
                                                          namesOf (outputs),
                                                          getChannelConfigIndex (ChannelConfigId::binaural, 1)));

    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    // Every parameter sits in one group inside the layout.
    layout.add (std::move (group));
    return layout;
}

juce::RangedAudioParameter* ApvtsManager::getParameter (const juce::String& id)
{
    return parameters.getParameter (id);
}

//==============================================================================
float ApvtsManager::getValue (const juce::String& id)
{
    return readParameterValue (getParameter (id));
}

int ApvtsManager::getIntValue (const juce::String& id)
{
    return readParameterIndex (getParameter (id));
}

// An unknown id reads as 0 here and in getDefaultValue, while getValueText gives empty text.
float ApvtsManager::getNormalisedValue (const juce::String& id)
{
    if (auto* parameter = getParameter (id))
        return parameter->getValue();
    return 0.0f;
}

juce::String ApvtsManager::getValueText (const juce::String& id)
{
    if (auto* parameter = getParameter (id))
        return parameter->getCurrentValueAsText();
    return {};
}

float ApvtsManager::getDefaultValue (const juce::String& id)
{
    if (auto* parameter = getParameter (id))
        return parameter->getDefaultValue();
    return 0.0f;
}

bool ApvtsManager::getBoolValue (const juce::String& id)
{
    // Any non-zero normalised value counts as true.
    return getNormalisedValue (id) != 0.0f;
}

void ApvtsManager::addParameterListener (const juce::String& id, juce::AudioProcessorValueTreeState::Listener* listener)
{
    parameters.addParameterListener (id, listener);
}

void ApvtsManager::removeParameterListener (const juce::String& id,
                                            juce::AudioProcessorValueTreeState::Listener* listener)
{
    parameters.removeParameterListener (id, listener);
}

//==============================================================================
Position3D ApvtsManager::getPosition()
{
    return {getX(), getY(), getZ()};
}
float ApvtsManager::getX()
{
    return getValue (ParameterIds::x);
}
float ApvtsManager::getY()
{
    return getValue (ParameterIds::y);
}
float ApvtsManager::getZ()
{
    return getValue (ParameterIds::z);
}

int ApvtsManager::getCurrentChannelConfig (int io)
{
    // The choice's shown text is mapped back to a config id, so the result follows the name list
    // built in createParameterLayout.
    if (const auto* id = configParameterFor (io))
        return getChannelConfigFromName (getValueText (id), io);
    return ChannelConfigId::invalid;
}

//==============================================================================
float ApvtsManager::getAzimuth()
{
    // The spherical manager works in double; the values are narrowed to float here.
    return static_cast<float> (sphericalManager->getAzimuth());
}
float ApvtsManager::getElevation()
{
    return static_cast<float> (sphericalManager->getElevation());
}
float ApvtsManager::getRadius()
{
    return static_cast<float> (sphericalManager->getRadius());
}
juce::String ApvtsManager::getAzimuthText()
{
    // Whole degrees, matching how the angle parameters show their values.
    return degreesText (getAzimuth());
}
juce::String ApvtsManager::getElevationText()
{
    return degreesText (getElevation());
}
juce::String ApvtsManager::getRadiusText()
{
    return NumberText::fixed (static_cast<double> (getRadius()), 2);
}
void ApvtsManager::setAzimuth (float angle)
{
    sphericalManager->setAzimuth (angle);
}
void ApvtsManager::setElevation (float angle)
{
    sphericalManager->setElevation (angle);
}
void ApvtsManager::setRadius (float radius)
{
    sphericalManager->setRadius (radius);
}

void ApvtsManager::getSourcePositionsLockFree (std::vector<Position3D>& positions)
{
    sourceGroupManager->getSourcePositionsLockFree (positions);
}

void ApvtsManager::getSourcePositions (std::vector<Position3D>& positions)
{
    sourceGroupManager->getSourcePositions (positions);
}

std::vector<SourceAttenuation>& ApvtsManager::getSourceAttenuations()
{
    return distanceManager->getSourceAttenuations();
}
float ApvtsManager::getGainAttenuationAt (const Position3D& position)
{
    return distanceManager->getGainAttenuationAt (position);
}
float ApvtsManager::getEqAttenuationAt (const Position3D& position)
{
    return distanceManager->getEqAttenuationAt (position);
}
DistanceMode ApvtsManager::getGainAttenuationDistanceMode()
{
    return distanceManager->getGainAttenuationDistanceMode();
}
DistanceMode ApvtsManager::getEqAttenuationDistanceMode()
{
    return distanceManager->getEqAttenuationDistanceMode();
}

//==============================================================================
void ApvtsManager::beginChangeGesture (const juce::String& id)
{
    if (auto* parameter = getParameter (id))
        parameter->beginChangeGesture();
}

void ApvtsManager::endChangeGesture (const juce::String& id)
{
    if (auto* parameter = getParameter (id))
        parameter->endChangeGesture();
}

void ApvtsManager::setValueNotifyingHost (const juce::String& id, float normalisedValue)
{
    // An unknown id is ignored, as in the gesture methods above.
    if (auto* parameter = getParameter (id))
        setClampedNotifyingHost (*parameter, normalisedValue);
}

void ApvtsManager::setBoolValue (const juce::String& id, bool value)
{
    // A bool parameter stores false as 0 and true as 1.
    setValueNotifyingHost (id, value ? 1.0f : 0.0f);
}

void ApvtsManager::setValue (const juce::String& id, float value)
{
    if (auto* parameter = getParameter (id))
        setClampedNotifyingHost (*parameter, parameter->convertTo0to1 (value));
}

void ApvtsManager::setIntValue (const juce::String& id, int value)
{
    // Only int parameters are handled; an id of any other type is ignored.
    if (auto* parameter = dynamic_cast<juce::AudioParameterInt*> (getParameter (id)))
    {
        // Clipped to the range first, so 9 on the 1..7 order becomes 7; the host hears nothing if
        // that is already the value.
        const auto target = parameter->getRange().clipValue (value);
        if (parameter->get() != target)
            setClampedNotifyingHost (*parameter, parameter->convertTo0to1 (static_cast<float> (target)));
    }
}

namespace
{
    // Sets a choice by index, telling the host only when the choice changes; an index outside
    // the list is ignored.
    void setChoiceIndex (juce::RangedAudioParameter* parameter, int index)
    {
        auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
        // A missing parameter, a non-choice, an index outside the list and an unchanged choice all
        // return without notifying the host.
        if (choice == nullptr || index < 0 || index >= choice->choices.size() || choice->getIndex() == index)
            return;
        setClampedNotifyingHost (*choice, choice->convertTo0to1 (static_cast<float> (index)));
    }
} // namespace

void ApvtsManager::setCurveChoice (const juce::String& id, AttenuationCurve curve)
{
    setChoiceIndex (getParameter (id), getAttenuationCurveIndex (curve));
}

//==============================================================================
void ApvtsManager::beginPositionChangeGesture()
{
    // Opens gestures on x, y and z together, to pair with endPositionChangeGesture around calls to
    // setPosition.
    for (const auto* id : {ParameterIds::x, ParameterIds::y, ParameterIds::z})
        beginChangeGesture (id);
}

void ApvtsManager::endPositionChangeGesture()
{
    for (const auto* id : {ParameterIds::x, ParameterIds::y, ParameterIds::z})
        endChangeGesture (id);
}

void ApvtsManager::setPosition (const Position3D& position)
{
    // The three offsets share the range -3 to 3.
    const auto normalise = [] (double coordinate) { return (static_cast<float> (coordinate) + 3.0f) / 6.0f; };
    setValueNotifyingHost (ParameterIds::x, normalise (position.x));
    setValueNotifyingHost (ParameterIds::y, normalise (position.y));
    setValueNotifyingHost (ParameterIds::z, normalise (position.z));
}

//==============================================================================
void ApvtsManager::beginChannelConfigChangeGesture (int io)
{
    if (const auto* id = configParameterFor (io))
        beginChangeGesture (id);
}

void ApvtsManager::endChannelConfigChangeGesture (int io)
{
    if (const auto* id = configParameterFor (io))
        endChangeGesture (id);
}

void ApvtsManager::setChannelConfig (int io, int configId)
{
    if (const auto* id = configParameterFor (io))
        setChoiceIndex (getParameter (id), getChannelConfigIndex (configId, io));
}

//==============================================================================
void ApvtsManager::setAttenuationStart (const juce::String& id, float value)
{
    // Any id other than the gain start is treated as the EQ start.
    const auto* partner = id == ParameterIds::distanceGainAttStart ? ParameterIds::distanceGainAttEnd
                                                                   : ParameterIds::distanceEqGainAttEnd;
    const auto end = getValue (partner);
    // A start at or beyond its end is pulled just below it: with end 2.0, a requested start of 2.5
    // gives 1.9999.
    const auto start = value < end ? value : end - attenuationSeparation;

    // With the link on, both starts take the same value, computed against the end paired with id.
    if (getBoolValue (ParameterIds::distanceAttLink))
    {
        setValue (ParameterIds::distanceGainAttStart, start);
        setValue (ParameterIds::distanceEqGainAttStart, start);
    }
    else
    {
        setValue (id, start);
    }
}

void ApvtsManager::setAttenuationEnd (const juce::String& id, float value)
{
    const auto* partner = id == ParameterIds::distanceGainAttEnd ? ParameterIds::distanceGainAttStart
                                                                 : ParameterIds::distanceEqGainAttStart;
    const auto start = getValue (partner);
    // The mirror of setAttenuationStart: with start 1.0, a requested end of 0.5 gives 1.0001.
    const auto end = value > start ? value : start + attenuationSeparation;

    if (getBoolValue (ParameterIds::distanceAttLink))
    {
        setValue (ParameterIds::distanceGainAttEnd, end);
        setValue (ParameterIds::distanceEqGainAttEnd, end);
    }
    else
    {
        setValue (id, end);
    }
}

void ApvtsManager::setAttenuationCurve (const juce::String& id, AttenuationCurve curve)
{
    // The same link makes the gain and EQ curves follow each other.
    if (getBoolValue (ParameterIds::distanceAttLink))
    {
        setCurveChoice (ParameterIds::distanceGainAttCurve, curve);
        setCurveChoice (ParameterIds::distanceEqGainAttCurve, curve);
    }
    else
    {
        setCurveChoice (id, curve);
    }
}

//==============================================================================
void ApvtsManager::beginScaleChangeGesture()
{
    for (const auto* id : {ParameterIds::width, ParameterIds::height, ParameterIds::depth})
        beginChangeGesture (id);
}

void ApvtsManager::endScaleChangeGesture()
{
    for (const auto* id : {ParameterIds::width, ParameterIds::height, ParameterIds::depth})
        endChangeGesture (id);
}

int ApvtsManager::getNumScaleLinks()
{
    int count = 0;
    for (const auto* id : {ParameterIds::widthHeightLink, ParameterIds::heightDepthLink, ParameterIds::depthWidthLink})
        count += getBoolValue (id) ? 1 : 0;
    return count;
}

void ApvtsManager::setScale (const juce::String& id, float normalisedValue)
{
    // The three scales share one range, so one normalised value serves all of them.
    const auto set = [this, normalisedValue] (std::initializer_list<const char*> ids)
    {
        for (const auto* scaleId : ids)
            setValueNotifyingHost (scaleId, normalisedValue);
    };

    // Any two links join all three scales, since two pairs share an axis: width-height plus
    // height-depth ties width to depth too.
    if (getNumScaleLinks() >= 2)
        set ({ParameterIds::width, ParameterIds::height, ParameterIds::depth});
    else if (getBoolValue (ParameterIds::widthHeightLink) && id != ParameterIds::depth)
        set ({ParameterIds::width, ParameterIds::height});
    else if (getBoolValue (ParameterIds::heightDepthLink) && id != ParameterIds::width)
        set ({ParameterIds::height, ParameterIds::depth});
    else if (getBoolValue (ParameterIds::depthWidthLink) && id != ParameterIds::height)
        set ({ParameterIds::width, ParameterIds::depth});
    else
        setValueNotifyingHost (id, normalisedValue);
}

//==============================================================================
bool ApvtsManager::isParameterActive (const juce::String& id)
{
    // Both configs are read back from the choice texts on every call.
    const auto in = getCurrentChannelConfig (0);
    const auto out = getCurrentChannelConfig (1);
    // True for an id before monoInput or after last, that is, outside the named range being
    // checked.
    const auto outsideTable = [] (int config, int last)
    { return config < ChannelConfigId::monoInput || config > last; };

    // Position offsets have an effect unless the input is ambisonic.
    if (id == ParameterIds::x || id == ParameterIds::y || id == ParameterIds::z)
        return ! isAmbisonic (in);

    // Width and depth need an input that is neither mono nor ambisonic.
    if (id == ParameterIds::width || id == ParameterIds::depth)
        return in != ChannelConfigId::monoInput && ! isAmbisonic (in);

    // Height is active for binaural input, for loudspeaker layouts from cube up to the last one,
    // or for an input outside the range that ends at lastAmbisonic.
    if (id == ParameterIds::height)
        return in == ChannelConfigId::binaural ||
               (in >= ChannelConfigId::cube && in <= ChannelConfigId::lastLoudspeakerLayout) ||
               outsideTable (in, ChannelConfigId::lastAmbisonic);

    // The transcoding order matters only when the input is not ambisonic and the output is none of
    // binaural, cube or ambisonic.
    if (id == ParameterIds::transcodingOrder)
        return ! isAmbisonic (in) &&
               ! (out == ChannelConfigId::binaural || out == ChannelConfigId::cube || isAmbisonic (out));

    if (id == ParameterIds::wChannelGain)
    {
        // Density is off for ambisonic output; for binaural or cube output it is on only with
        // binaural input or an input outside the table; for any other output it is on.
        if (isAmbisonic (out))
            return false;
        if (out == ChannelConfigId::binaural || out == ChannelConfigId::cube)
            return in == ChannelConfigId::binaural || outsideTable (in, ChannelConfigId::lastLoudspeakerLayout);
        return true;
    }

    // Rotation has no effect on a mono input.
    if (id == ParameterIds::yaw || id == ParameterIds::pitch || id == ParameterIds::roll)
        return in != ChannelConfigId::monoInput;

    // Any id not listed above, such as the attenuation parameters, is reported active.
    return true;
}

bool ApvtsManager::isPositionXYActive()
{
    // The XY view is active only when both of its axes are active.
    return isParameterActive (ParameterIds::x) && isParameterActive (ParameterIds::y);
}
bool ApvtsManager::isPositionYZActive()
{
    return isParameterActive (ParameterIds::y) && isParameterActive (ParameterIds::z);
}

bool ApvtsManager::isPositionXYZActive()
{
    return isParameterActive (ParameterIds::x) && isParameterActive (ParameterIds::y) &&
           isParameterActive (ParameterIds::z);
}
} // namespace zozavodi
