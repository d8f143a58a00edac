#pragma once

#include <functional>
#include <juce_audio_processors/juce_audio_processors.h>
#include <optional>

namespace zozavodi
{
/** Keeps the editor window at a fixed aspect ratio between a minimum size and the usable area of
    the display it is on, and widens or narrows it when the advanced mode ("isAdvanced" in the
    "ConfigState" tree) switches, because the advanced layout adds a side panel.
    Message thread only. */
class EditorSizeManager : public juce::ValueTree::Listener
{
public:
    /** Gives the user area (display less task bars) of the display that holds a screen rectangle,
        or nothing when no display is known (a headless host). */
    using UserAreaLookup = std::function<std::optional<juce::Rectangle<int>> (juce::Rectangle<int> screenBounds)>;

    static constexpr float normalAspectRatio = 1.5653496f; // 1030 / 658
    static constexpr float advancedAspectRatio = 1.6494725f;
    static constexpr int normalMinimumWidth = 631;
    static constexpr int normalMinimumHeight = 403;
    static constexpr int advancedMinimumWidth = 861;
    static constexpr int advancedMinimumHeight = 524;
    /** Taken off the usable height for the maximum height, so the window never touches its edge. */
    static constexpr int maximumHeightMargin = 15;
    /** Taken off the usable height when a widened window would be taller than the display. */
    static constexpr int widenedHeightMargin = 20;
    /** Side of the usable area assumed when no display is known. */
    static constexpr int unboundedAreaSize = 32768;

    /** Message thread. The editor outlives the manager; the tree is the processor's "ConfigState".
        An empty lookup reads the framework's display list. */
    EditorSizeManager (juce::AudioProcessorEditor* editor,
                       juce::ValueTree& configTree,
                       float scale,
                       float wideningFactor,
                       UserAreaLookup userAreaLookup = {});
    /** Message thread. Removes itself as a listener of the tree. */
    ~EditorSizeManager() override;

    /** Host scales beyond these are limited to them. Hosts send 1 to 4; at 8 the window is already
        8240 pixels wide, and larger ones only cost memory (16 took 1.8 GB) until a repaint fails,
        smaller ones only shrink the window below use. */
    static constexpr float minimumScale = 0.25f;
    static constexpr float maximumScale = 8.0f;
    /** The scale the editor uses for a host's scale: nothing for one that is not a positive finite
        number (the editor keeps its scale), else limited to minimumScale to maximumScale. */
    static std::optional<float> usableScale (float hostScale) noexcept;

    /** Message thread; the editor's setScaleFactor stores the host's scale here, as usableScale
        takes it. */
    void setScale (float newScale) noexcept;
    float getScale() const noexcept { return scale; }

    /** Message thread. Sets the editor's resize limits and fixed aspect ratio for the current mode
        and the display that holds screenBounds. */
    void updateResizeLimits (juce::Rectangle<int> screenBounds);
    /** Message thread. Widens the window by the widening factor, kept within the display. */
    void resizeForAdvancedMode();

    /** Message thread. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    /** Message thread; the tree object was replaced, as on a state restore. */
    void valueTreeRedirected (juce::ValueTree& tree) override;

private:
    bool isAdvancedInTree() const;
    juce::Rectangle<int> getUsableArea (juce::Rectangle<int> screenBounds) const;
    void setAspectRatio (bool advanced);
    void applyMode (bool advanced);
    void resizeForNormalMode();

    juce::AudioProcessorEditor* editor;
    juce::ValueTree& configTree;
    float scale = 1.0f;
    float wideningFactor;
    UserAreaLookup userAreaLookup;
    // The mode the window's size was last made for; it opens at the normal size.
    bool sizedForAdvanced = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorSizeManager)
};
} // namespace zozavodi
