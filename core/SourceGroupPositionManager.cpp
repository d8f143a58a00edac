/*
 * Computes one source position per loudspeaker of the input configuration and lends the list to
 * readers on other threads. Rotation broadcasts recompute at once, while listened parameter
 * changes go through staleUpdate, whose callback is update. Both paths end in computeAndPublish,
 * which builds a fresh list and hands it to publish. The live list is owned by published and lent
 * through slot: the audio-thread reader borrows it by swapping slot to null, and publish waits for
 * its return before replacing it.
 */
#include "core/SourceGroupPositionManager.h"

#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "core/SpatialMath.h"

#include <thread>

namespace zozavodi
{
namespace
{
    // The parameters that move the sources. The constructor, destructor and parameterChanged all
    // walk this one list, so an id added here is registered, removed and filtered alike.
    const char* const listenedIds[] = {ParameterIds::x,
                                       ParameterIds::y,
                                       ParameterIds::z,
                                       ParameterIds::width,
                                       ParameterIds::height,
                                       ParameterIds::depth,
                                       ParameterIds::inputChannelConfig};

    // Reads only the first three rows and columns of the framework matrix.
    RotationMatrix3 toRotation3 (const juce::dsp::Matrix<double>& m)
    {
        RotationMatrix3 result{};
        for (size_t row = 0; row < 3; ++row)
            for (size_t column = 0; column < 3; ++column)
                result[row][column] = m (row, column);
        return result;
    }
} // namespace

SourceGroupPositionManager::SourceGroupPositionManager (RotationMatrixManager& rotationManager,
                                                        ICartesianPositionProvider& offsetProvider,
                                                        ICurrentChannelConfigProvider& configProvider,
                                                        IParameterValueProvider& parameterProvider)
    : rotation (rotationManager)
    , offset (offsetProvider)
    , configs (configProvider)
    , parameters (parameterProvider)
    , published (std::make_unique<PositionList>())
{
    // The empty list is lent out before the first computation. An ambisonic input publishes
    // nothing, so readers then get an empty list rather than none.
    slot.store (published.get());

    rotation.addChangeListener (this);
    for (const auto* id : listenedIds)
        parameters.addParameterListener (id, this);

    // Nobody listens yet, so the first list goes out without a broadcast.
    computeAndPublish();
}

SourceGroupPositionManager::~SourceGroupPositionManager()
{
    rotation.removeChangeListener (this);
    for (const auto* id : listenedIds)
        parameters.removeParameterListener (id, this);
    // Makes every weak reference to this object null before its members go.
    masterReference.clear();
}

// The new value is ignored: computeAndPublish reads every parameter again when it runs.
void SourceGroupPositionManager::parameterChanged (const juce::String& id, float)
{
    for (const auto* listened : listenedIds)
        if (id == listened)
        {
            staleUpdate.request();
            return;
        }
}

void SourceGroupPositionManager::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &rotation)
        update();
}

void SourceGroupPositionManager::update()
{
    // Listeners hear only of a list that was actually published, never of an ambisonic input.
    if (computeAndPublish())
        sendChangeMessage();
}

Position3D SourceGroupPositionManager::placeSource (const Position3D& speaker,
                                                    const Position3D& scale,
                                                    const juce::dsp::Matrix<double>& m,
                                                    const Position3D& groupOffset)
{
    return zozavodi::placeSource (speaker, scale, toRotation3 (m), groupOffset);
}

bool SourceGroupPositionManager::computeAndPublish()
{
    const auto input = configs.getCurrentChannelConfig (0);
    // An ambisonic input has no sources to place: the last list stays.
    if (isAmbisonic (input))
        return false;

    const auto groupOffset = offset.getPosition();
    // Width scales x, depth y and height z. For example, a loudspeaker at (1, 1, 1) with width 2,
    // depth 0.5 and height 1 becomes (2, 0.5, 1) before rotation and offset.
    const Position3D scale{static_cast<double> (parameters.getValue (ParameterIds::width)),
                           static_cast<double> (parameters.getValue (ParameterIds::depth)),
                           static_cast<double> (parameters.getValue (ParameterIds::height))};
    const auto matrix = toRotation3 (rotation.getRotationMatrix());

    auto next = std::make_unique<PositionList>();
    for (const auto& speaker : getSpeakerPositions (input))
        next->push_back (zozavodi::placeSource (speaker, scale, matrix, groupOffset));

    publish (std::move (next));
    return true;
}

void SourceGroupPositionManager::publish (std::unique_ptr<PositionList> next)
{
    const std::lock_guard<std::mutex> lock (mutex);

    // Succeeds only while the slot holds the published list, so never while the reader copies it.
    auto* expected = published.get();
    // On failure compare_exchange_weak writes what it found into expected: null while the reader
    // borrows the list, or the list after a spurious failure. So expected is reset, and the thread
    // yields until the reader hands the list back.
    while (! slot.compare_exchange_weak (expected, next.get(), std::memory_order_acq_rel, std::memory_order_relaxed))
    {
        expected = published.get();
        std::this_thread::yield();
    }

    // The old list is freed only after slot points at the new one, so the lock-free reader can no
    // longer borrow it. It is also freed under the mutex, so no locking reader is copying it.
    published = std::move (next);
}

void SourceGroupPositionManager::getSourcePositions (std::vector<Position3D>& positions)
{
    const std::lock_guard<std::mutex> lock (mutex);
    positions = *published;
}

void SourceGroupPositionManager::getSourcePositionsLockFree (std::vector<Position3D>& positions)
{
    // Swapping in null marks the list as borrowed, so publish cannot free it during the copy. A
    // null result means another reader holds it.
    auto* borrowed = slot.exchange (nullptr, std::memory_order_acquire);
    if (borrowed == nullptr)
        return;

    // Hands the list back even if the copy throws.
    struct HandBack
    {
        std::atomic<PositionList*>& slot;
        PositionList* list;
        ~HandBack() { slot.store (list, std::memory_order_release); }
    } handBack{slot, borrowed};

    if (borrowed != &positions)
        positions = *borrowed;
}
} // namespace zozavodi
