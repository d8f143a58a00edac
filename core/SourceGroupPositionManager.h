#pragma once

#include "core/ICartesianPositionProvider.h"
#include "core/ICurrentChannelConfigProvider.h"
#include "core/IParameterValueProvider.h"
#include "core/MessageThreadUpdate.h"
#include "core/RotationMatrixManager.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace zozavodi
{
/** Places one source per loudspeaker of the input configuration (scaled, rotated, offset and
    clamped to the +-3 cube) and publishes the list for one lock-free reader on the audio thread
    and any number of locking readers elsewhere. Broadcasts after every publication. */
class SourceGroupPositionManager : public juce::ChangeListener,
                                   public juce::ChangeBroadcaster,
                                   public juce::AudioProcessorValueTreeState::Listener
{
public:
    SourceGroupPositionManager (RotationMatrixManager& rotation,
                                ICartesianPositionProvider& offset,
                                ICurrentChannelConfigProvider& configs,
                                IParameterValueProvider& parameters);
    ~SourceGroupPositionManager() override;

    /** Any thread: on the message thread it recomputes at once; from any other thread it marks the
        list stale for the manager's own timer, never allocating or posting. */
    void parameterChanged (const juce::String& id, float newValue) override;
    /** Message thread. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    /** Message thread. Recomputes, publishes and broadcasts; does nothing for ambisonic input. */
    void update();

    /** Any thread but the audio thread. */
    void getSourcePositions (std::vector<Position3D>& positions);
    /** Audio thread, a single reader: two atomic exchanges and one copy, never a lock or a wait.
        A second reader that comes while the list is borrowed gets nothing and leaves `positions`
        unchanged. */
    void getSourcePositionsLockFree (std::vector<Position3D>& positions);

    /** One loudspeaker's source: scale holds the Width, Depth and Height factors for x, y and z. */
    static Position3D placeSource (const Position3D& speaker,
                                   const Position3D& scale,
                                   const juce::dsp::Matrix<double>& rotation,
                                   const Position3D& offset);

    static constexpr double maxCoordinate = 3.0;

private:
    using PositionList = std::vector<Position3D>;

    bool computeAndPublish();
    void publish (std::unique_ptr<PositionList> next);

    RotationMatrixManager& rotation;
    ICartesianPositionProvider& offset;
    ICurrentChannelConfigProvider& configs;
    IParameterValueProvider& parameters;

    std::unique_ptr<PositionList> published;
    // Holds the published list while no reader has it, null while the reader borrows it.
    std::atomic<PositionList*> slot{nullptr};
    // Serialises publishers and locking readers; never taken on the audio thread.
    std::mutex mutex;

    // Last, so that it stops before anything it updates goes.
    StaleUpdate staleUpdate{[this] { update(); }};

    JUCE_DECLARE_WEAK_REFERENCEABLE (SourceGroupPositionManager)
    JUCE_DECLARE_NON_COPYABLE (SourceGroupPositionManager)
};
} // namespace zozavodi
