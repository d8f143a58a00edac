/*
 * Declares the central state object of the plug-in. It implements IProcessorStateController on top
 * of a juce::AudioProcessorValueTreeState, with its overrides grouped below by the interface each
 * one comes from. Callers read parameter values, the cartesian and spherical position, channel
 * configs and distance attenuation through it. Writes go through begin-gesture, set and
 * end-gesture calls, so the host can group each edit. The parameter tree is declared before the
 * four manager pointers, so C++ member order builds the tree before any manager is created.
 */
#pragma once

#include "core/IAudioStateProvider.h"
#include "core/IPreferredChannelConfigProvider.h"
#include "core/IProcessorStateController.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <vector>

namespace zozavodi
{
// Forward declarations are enough because the managers are only held through std::unique_ptr;
// their full definitions are needed only where the constructor and destructor are defined.
class RotationMatrixManager;
class SourceGroupPositionManager;
template <typename FloatType> class SphericalPositionManager;
class DistanceAttenuationManager;

/** The one object through which the system reads and writes the host parameters and the spatial
    state derived from them. Owns the parameter tree and the four spatial managers. */
class ApvtsManager : public IProcessorStateController
{
public:
    ApvtsManager (juce::AudioProcessor& processor,
                  IPreferredChannelConfigProvider* preferred,
                  IAudioStateProvider* audioState);
    // Declared here and defined out of line because a std::unique_ptr to an incomplete type can
    // only be destroyed where RotationMatrixManager and the other managers are complete types.
    ~ApvtsManager() override;

    // Being static, it needs no constructed object, so it can be called before any ApvtsManager or
    // its managers exist.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    // IParameterValueProvider
    float getValue (const juce::String& id) override;
    int getIntValue (const juce::String& id) override;
    float getNormalisedValue (const juce::String& id) override;
    juce::String getValueText (const juce::String& id) override;
    float getDefaultValue (const juce::String& id) override;
    bool getBoolValue (const juce::String& id) override;
    void addParameterListener (const juce::String& id, juce::AudioProcessorValueTreeState::Listener* listener) override;
    void removeParameterListener (const juce::String& id,
                                  juce::AudioProcessorValueTreeState::Listener* listener) override;

    // ICartesianPositionProvider
    Position3D getPosition() override;
    float getX() override;
    float getY() override;
    float getZ() override;

    // ICurrentChannelConfigProvider
    int getCurrentChannelConfig (int io) override;

    // ISphericalPositionProvider
    float getAzimuth() override;
    float getElevation() override;
    float getRadius() override;
    juce::String getAzimuthText() override;
    juce::String getElevationText() override;
    juce::String getRadiusText() override;

    // ISourceGroupPositionListProvider
    void getSourcePositionsLockFree (std::vector<Position3D>& positions) override;
    void getSourcePositions (std::vector<Position3D>& positions) override;

    // IProcessorStateProvider
    std::vector<SourceAttenuation>& getSourceAttenuations() override;
    float getGainAttenuationAt (const Position3D& position) override;
    float getEqAttenuationAt (const Position3D& position) override;
    DistanceMode getGainAttenuationDistanceMode() override;
    DistanceMode getEqAttenuationDistanceMode() override;

    // IParameterValueController
    void beginChangeGesture (const juce::String& id) override;
    void endChangeGesture (const juce::String& id) override;
    void setValueNotifyingHost (const juce::String& id, float normalisedValue) override;
    void setBoolValue (const juce::String& id, bool value) override;

    // ICartesianPositionController
    void beginPositionChangeGesture() override;
    void endPositionChangeGesture() override;
    void setPosition (const Position3D& position) override;

    // IChannelConfigController
    void beginChannelConfigChangeGesture (int io) override;
    void endChannelConfigChangeGesture (int io) override;
    void setChannelConfig (int io, int configId) override;

    // ISphericalPositionController
    void beginAzimuthChangeGesture() override { beginPositionChangeGesture(); }
    void endAzimuthChangeGesture() override { endPositionChangeGesture(); }
    void setAzimuth (float angle) override;
    void beginElevationChangeGesture() override { beginPositionChangeGesture(); }
    void endElevationChangeGesture() override { endPositionChangeGesture(); }
    void setElevation (float angle) override;
    void beginRadiusChangeGesture() override { beginPositionChangeGesture(); }
    void endRadiusChangeGesture() override { endPositionChangeGesture(); }
    void setRadius (float radius) override;

    // IProcessorStateController
    void setValue (const juce::String& id, float value) override;
    void setIntValue (const juce::String& id, int value) override;
    void setAttenuationStart (const juce::String& id, float value) override;
    void setAttenuationEnd (const juce::String& id, float value) override;
    void setAttenuationCurve (const juce::String& id, AttenuationCurve curve) override;
    void beginScaleChangeGesture() override;
    void endScaleChangeGesture() override;
    int getNumScaleLinks() override;
    void setScale (const juce::String& id, float normalisedValue) override;
    bool isParameterActive (const juce::String& id) override;
    bool isPositionXYActive() override;
    bool isPositionYZActive() override;
    bool isPositionXYZActive() override;

    /** Any thread. Null for an id that names no parameter. */
    juce::RangedAudioParameter* getParameter (const juce::String& id);
    /** Message thread. The host is told only when the choice changes. */
    void setCurveChoice (const juce::String& id, AttenuationCurve curve);

    /** For the processor's save and restore only. */
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }

private:
    // In construction order; the destructor tears the managers down in its own order.
    juce::AudioProcessorValueTreeState parameters;
    std::unique_ptr<RotationMatrixManager> rotationManager;
    std::unique_ptr<SourceGroupPositionManager> sourceGroupManager;
    std::unique_ptr<SphericalPositionManager<double>> sphericalManager;
    std::unique_ptr<DistanceAttenuationManager> distanceManager;

    // Copying is disabled, since neither the parameter tree nor the uniquely owned managers can be
    // duplicated.
    JUCE_DECLARE_NON_COPYABLE (ApvtsManager)
};
} // namespace zozavodi
