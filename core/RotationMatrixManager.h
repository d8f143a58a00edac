#pragma once

#include "core/IParameterValueProvider.h"
#include "core/MessageThreadUpdate.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

namespace zozavodi
{
/** Turns "Panner3D_YAW", "Panner3D_PITCH" and "Panner3D_ROLL" into the rotation of the source
    group, and broadcasts after every recomputation. */
class RotationMatrixManager : public juce::AudioProcessorValueTreeState::Listener, public juce::ChangeBroadcaster
{
public:
    explicit RotationMatrixManager (IParameterValueProvider& parameters);
    ~RotationMatrixManager() override;

    /** Any thread: on the message thread it recomputes at once; from any other thread it marks the
        matrix stale for the manager's own timer, never allocating or posting. */
    void parameterChanged (const juce::String& id, float newValue) override;
    /** Message thread. Reads the three angles and recomputes. */
    void update();
    /** Message thread. Angles in radians; sends a change message. */
    void calculateRotationMatrix (float yaw, float pitch, float roll);

    /** Message thread. 3 x 3, applied to column vectors (x right, y front, z up). */
    const juce::dsp::Matrix<double>& getRotationMatrix() const noexcept { return matrix; }

    /** Yaw * Pitch * Roll(-roll): roll acts first, then pitch, then yaw. A positive yaw turns the
        front to the right, a positive pitch turns it down, a positive roll turns the right side down. */
    static juce::dsp::Matrix<double> makeRotationMatrix (float yaw, float pitch, float roll);

private:
    IParameterValueProvider& parameters;
    juce::dsp::Matrix<double> matrix{3, 3};
    // Last, so that it stops before anything it updates goes.
    StaleUpdate staleUpdate{[this] { update(); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE (RotationMatrixManager)
    JUCE_DECLARE_NON_COPYABLE (RotationMatrixManager)
};
} // namespace zozavodi
