/*
 * Builds and owns the source icons of one channel configuration plus a shared handle, and routes
 * every child's mouse events to one external manipulator. The constructor registers the
 * manipulator on the handle. createSources tears down the previous sources, registers the
 * manipulator on each new source and rebinds the handle if the manipulator changed. detachSources
 * and the destructor undo those registrations through the stored pointer. resized gives every
 * child the same size, a fixed fraction of the group's.
 */
#include "ui/ChannelSourceGroupComponent.h"

#include "core/ChannelConfigs.h"

namespace zozavodi
{
ChannelSourceGroupComponent::ChannelSourceGroupComponent (juce::MouseListener& positionManipulator)
{
    // Clicks on the group's own empty area fall through to whatever lies beneath, while its
    // children still receive theirs.
    setInterceptsMouseClicks (false, true);
    handle.addMouseListener (&positionManipulator, false);
    addAndMakeVisible (handle);
    manipulator = &positionManipulator;
}

ChannelSourceGroupComponent::~ChannelSourceGroupComponent()
{
    detachSources();
    if (manipulator != nullptr)
        handle.removeMouseListener (manipulator);
    removeAllChildren();
    sources.clear();
}

void ChannelSourceGroupComponent::detachSources()
{
    if (manipulator == nullptr)
        return;
    for (auto& source : sources)
        source->removeMouseListener (manipulator);
}

void ChannelSourceGroupComponent::createSources (int configId, juce::MouseListener& positionManipulator)
{
    // The listeners are removed first, then each old icon leaves the component before the vector
    // frees it.
    detachSources();
    for (auto& source : sources)
        removeChildComponent (source.get());
    sources.clear();

    // A configId missing from the table leaves the group with no sources, but the handle is still
    // rebound below.
    if (const auto row = getChannelConfigTable().find (configId); row != getChannelConfigTable().end())
    {
        for (const auto key : row->second.speakerIds)
        {
            sources.push_back (std::make_unique<ChannelSourceComponent> (key));
            addAndMakeVisible (*sources.back());
            sources.back()->addMouseListener (&positionManipulator, false);
        }
    }

    // The handle's listener is swapped only when the manipulator changed, so the handle never
    // holds the same listener twice or keeps a stale one.
    if (manipulator != &positionManipulator)
    {
        handle.removeMouseListener (manipulator);
        handle.addMouseListener (&positionManipulator, false);
    }
    manipulator = &positionManipulator;
    resized();
}

void ChannelSourceGroupComponent::resized()
{
    // With iconSize 0.1, a 400 by 300 group gives each icon and the handle 40 by 30, and the cast
    // truncates any fraction.
    const auto width = static_cast<int> (getWidth() * iconSize);
    const auto height = static_cast<int> (getHeight() * iconSize);
    for (auto& source : sources)
        source->setSize (width, height);
    handle.setSize (width, height);
}
} // namespace zozavodi
