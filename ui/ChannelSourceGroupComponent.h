#pragma once

#include "ui/ChannelSourceComponent.h"
#include "ui/HandleImageComponent.h"

#include <memory>
#include <vector>

namespace zozavodi
{
/** The sources of the input configuration and the group handle on the top view. The group itself
    takes no mouse clicks; the handle and every source pass theirs to the position manipulator, so
    dragging any of them moves the whole group. Message thread only. */
class ChannelSourceGroupComponent : public juce::Component
{
public:
    static constexpr double iconSize = 0.1;

    /** The manipulator outlives the group; it listens to the handle from now on. */
    explicit ChannelSourceGroupComponent (juce::MouseListener& positionManipulator);
    ~ChannelSourceGroupComponent() override;

    /** One source per loudspeaker of the configuration, in channel order, above the handle, each
        passing its mouse events to the manipulator. An id that is not in the table has none. */
    void createSources (int configId, juce::MouseListener& positionManipulator);

    int getNumSources() const noexcept { return static_cast<int> (sources.size()); }
    ChannelSourceComponent& getSource (int index) const { return *sources[static_cast<size_t> (index)]; }
    HandleImageComponent& getHandle() noexcept { return handle; }

    void resized() override;

private:
    void detachSources();

    std::vector<std::unique_ptr<ChannelSourceComponent>> sources;
    HandleImageComponent handle;
    juce::MouseListener* manipulator = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSourceGroupComponent)
};
} // namespace zozavodi
