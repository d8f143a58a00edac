/*
 * Builds and keeps the layers of the pan area: a loudspeaker layer for the output configuration,
 * and either a source layer with its handle or an ambisonic picture for the input. The constructor
 * registers for both configuration parameters; parameterChanged may run on any thread and hands
 * the matching rebuild to the message thread through weakThis. A 30 Hz timer reads the derived
 * source positions and the group offset from the manager to move the icons and the handle, and
 * passes the yaw to the ambisonic picture. The destructor undoes this in order: listeners, timer,
 * then layers.
 */
#include "ui/LeftPanAreaView.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/MessageThreadUpdate.h"
#include "core/ParameterIds.h"
#include "ui/RoomMapping.h"

namespace zozavodi
{
namespace
{
    // The direction index getCurrentChannelConfig takes: 0 selects the input configuration, 1 the
    // output.
    constexpr int inputDirection = 0;
    constexpr int outputDirection = 1;
} // namespace

LeftPanAreaView::LeftPanAreaView (ApvtsManager& manager)
    : positionManipulator (manager, *this)
    , yawManipulator (manager, *this)
    , apvtsManager (&manager)
    , weakThis (this)
{
    apvtsManager->addParameterListener (ParameterIds::inputChannelConfig, this);
    apvtsManager->addParameterListener (ParameterIds::outputChannelConfig, this);
    // The timer may start before any layer exists; placeSources returns early while there is no
    // source layer.
    startTimerHz (refreshRateHz);
    rebuildSources();
    rebuildSpeakers();
}

LeftPanAreaView::~LeftPanAreaView()
{
    // The listeners go first: removing one waits for a callback in progress on another thread.
    apvtsManager->removeParameterListener (ParameterIds::inputChannelConfig, this);
    apvtsManager->removeParameterListener (ParameterIds::outputChannelConfig, this);
    stopTimer();
    removeSourceLayers();
    if (speakerLayer != nullptr)
        removeChildComponent (speakerLayer.get());
    speakerLayer.reset();
}

void LeftPanAreaView::removeSourceLayers()
{
    if (sourceLayer != nullptr)
    {
        // Ends a drag still held on the old sources before they are destroyed.
        positionManipulator.cancelPress();
        removeChildComponent (sourceLayer.get());
        sourceLayer.reset();
    }
    if (ambisonicLayer != nullptr)
    {
        yawManipulator.cancelPress();
        // The yaw manipulator listens to this layer, so it is detached before the layer is freed.
        ambisonicLayer->removeMouseListener (&yawManipulator);
        removeChildComponent (ambisonicLayer.get());
        ambisonicLayer.reset();
    }
}

void LeftPanAreaView::rebuildSources()
{
    rebuildSources (apvtsManager->getCurrentChannelConfig (inputDirection));
}

void LeftPanAreaView::rebuildSources (int inputConfigId)
{
    // Both input layers are dropped first, so at most one of them exists after the rebuild.
    removeSourceLayers();

    if (isAmbisonic (inputConfigId))
    {
        ambisonicLayer = std::make_unique<AmbisonicVisualizerComponent>();
        addAndMakeVisible (*ambisonicLayer);
        ambisonicLayer->setBounds (getLocalBounds());
        // false: only events on the picture itself reach the manipulator, not those of its
        // children.
        ambisonicLayer->addMouseListener (&yawManipulator, false);
        return;
    }

    sourceLayer = std::make_unique<ChannelSourceGroupComponent> (positionManipulator);
    sourceLayer->createSources (inputConfigId, positionManipulator);
    addAndMakeVisible (*sourceLayer);
    sourceLayer->setBounds (getLocalBounds());
    // Shown where they are at once, not in the corner until the next tick.
    placeSources();
}

void LeftPanAreaView::rebuildSpeakers()
{
    rebuildSpeakers (apvtsManager->getCurrentChannelConfig (outputDirection));
}

void LeftPanAreaView::rebuildSpeakers (int outputConfigId)
{
    if (speakerLayer != nullptr)
        removeChildComponent (speakerLayer.get());
    speakerLayer.reset();

    // An ambisonic output gets no loudspeaker layer, and getSpeakerLayer then returns null.
    if (isAmbisonic (outputConfigId))
        return;

    speakerLayer = std::make_unique<SpeakerGroupComponent> (outputConfigId);
    speakerLayer->createSpeakers();
    // Z-order 0 puts the loudspeakers behind the source or ambisonic layer, whichever was added
    // first or later.
    addAndMakeVisible (*speakerLayer, 0);
    speakerLayer->setBounds (getLocalBounds());
}

void LeftPanAreaView::resized()
{
    // Each layer that exists spans the whole view.
    for (auto* layer : {static_cast<juce::Component*> (speakerLayer.get()),
                        static_cast<juce::Component*> (sourceLayer.get()),
                        static_cast<juce::Component*> (ambisonicLayer.get())})
        if (layer != nullptr)
            layer->setBounds (getLocalBounds());
    // The icons took their new size from their top left corner.
    placeSources();
    blueprint::View::resized();
}

void LeftPanAreaView::timerCallback()
{
    placeSources();
    if (ambisonicLayer != nullptr)
        ambisonicLayer->setYaw (apvtsManager->getValue (ParameterIds::yaw));
}

void LeftPanAreaView::placeSources()
{
    // With an ambisonic input there are no sources to place; timerCallback still turns the
    // picture.
    if (sourceLayer == nullptr)
        return;

    // The derived positions, after scale, rotation, offset and clamping. Between a change of
    // configuration and the next derivation the two counts may differ: extra positions are
    // skipped, and a source without one stays hidden rather than show in a corner.
    apvtsManager->getSourcePositions (sourcePositions);
    for (int i = 0; i < sourceLayer->getNumSources(); ++i)
    {
        auto& source = sourceLayer->getSource (i);
        const auto index = static_cast<size_t> (i);
        // Example: 4 sources and 2 positions place sources 0 and 1 and hide 2 and 3.
        source.setVisible (index < sourcePositions.size());
        if (index < sourcePositions.size())
        {
            const auto centre = roomToRelative (sourcePositions[index].x, sourcePositions[index].y);
            source.setCentreRelative (static_cast<float> (centre.x), static_cast<float> (centre.y));
        }
    }

    // The handle shows the group's offset itself.
    const auto offset = apvtsManager->getPosition();
    // The result is used as a share of the layer's size: e.g. (0.5, 0.25) on a 400 by 300 layer
    // centres the handle at (200, 75).
    const auto handle = roomToRelative (offset.x, offset.y);
    sourceLayer->getHandle().setCentrePosition (
        static_cast<int> (handle.x * static_cast<double> (sourceLayer->getWidth())),
        static_cast<int> (handle.y * static_cast<double> (sourceLayer->getHeight())));
}

void LeftPanAreaView::parameterChanged (const juce::String& parameterId, float)
{
    // Only the two configuration parameters are registered, so any other id means the output
    // configuration.
    const bool isInput = parameterId == ParameterIds::inputChannelConfig;
    const auto rebuild = [isInput] (LeftPanAreaView& view)
    {
        if (isInput)
            view.rebuildSources();
        else
            view.rebuildSpeakers();
    };
    // The rebuild touches components, so it runs on the message thread with the view reached
    // through the safe pointer made at construction.
    callOnMessageThread (weakThis, rebuild);
}
} // namespace zozavodi
