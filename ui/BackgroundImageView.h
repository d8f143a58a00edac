#pragma once

#include "blueprint/View.h"

#include <array>
#include <limits>

namespace zozavodi
{
/** The skin behind the whole window: one of four pictures, chosen by the "isDark" and
    "isAdvanced" properties of the "ConfigState" tree and stretched over the view. It follows the
    tree's changes, also when a state restore replaces the tree object. The pictures are drawn
    several times larger than any window shows them; each is shrunk by area averaging to the
    pixels it fills, once per size, so that the thin strokes of its captions survive.
    Message thread only. */
class BackgroundImageView : public blueprint::View, private juce::ValueTree::Listener
{
public:
    /** The tree is the processor's own "ConfigState" object, which outlives the view; holding it
        by reference keeps the view on the tree that a restore puts in its place. */
    explicit BackgroundImageView (juce::ValueTree& configState);
    ~BackgroundImageView() override;

    /** The picture for a theme and layout: index isDark * 2 + isAdvanced. */
    static juce::Image getSkin (bool isDark, bool isAdvanced);

    void paint (juce::Graphics& g) override;

private:
    size_t skinIndexInTree() const;
    void followTree();
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;

    std::array<juce::Image, 4> skins;
    juce::ValueTree& configState;
    struct ShrunkSkin
    {
        juce::Image image;
        size_t index = 0;
    };
    // The skin shown, shrunk to the pixels it last filled, and the one shown before it: switching
    // back and forth between two themes or layouts, as an A/B compare of two saved states does,
    // shrinks each only once. Made again when the size changes.
    ShrunkSkin shrunkSkin, previousShrunkSkin;
    // The picture that the last paint showed; none before the first paint.
    size_t skinIndexShown = std::numeric_limits<size_t>::max();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundImageView)
};
} // namespace zozavodi
