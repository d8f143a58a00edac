#pragma once

#include "View.h"

#include <vector>
#include <yoga/Yoga.h>

namespace blueprint
{

// The layout node of a view: a Yoga node made with the web defaults (flex-direction row,
// align-content stretch, flex-shrink 1), the layout properties the script sets on it, and the
// bounds it hands its view after each layout.
//
// Layout properties: "width", "height", "min-width", "min-height", "max-width", "max-height",
// "margin", "margin-top" (and -right, -bottom, -left, -horizontal, -vertical), the same for
// "padding", "position" ("relative", "absolute"), "top", "right", "bottom", "left", "flex",
// "flex-grow", "flex-shrink", "flex-basis", "flex-direction", "flex-wrap", "justify-content",
// "align-items", "align-self", "align-content", "aspect-ratio", "direction", "display" ("flex",
// "none") and "overflow". Lengths are numbers (pixels), percentage texts ("50%"), texts of plain
// numbers ("12") or "auto".
//
// Message thread only.
class ShadowView
{
public:
    explicit ShadowView (View* viewToLayOut);
    virtual ~ShadowView();

    View* getAttachedView() const noexcept { return view; }
    ShadowView* getParent() const noexcept { return parent; }
    const std::vector<ShadowView*>& getChildren() const noexcept { return children; }

    // Applies a layout property; returns false when the name is not one.
    virtual bool setProperty (const juce::Identifier& name, const juce::var& value);

    // Links a child node at index (-1: at the end). The child must have no parent.
    virtual void addChild (ShadowView* child, int index = -1);
    virtual void removeChild (ShadowView* child);

    // Lays out the tree below this node for the given size.
    void computeLayout (float width, float height);
    // Gives every view of the tree the bounds of its node, relative to its parent view.
    virtual void flushViewLayout();

    // The computed bounds of this node, relative to its parent node.
    juce::Rectangle<float> getCachedLayoutBounds() const;

    // Marks a measured node dirty so that the next layout measures it again.
    void markDirty();

    YGNodeRef getYogaNode() const noexcept { return node; }

protected:
    YGNodeRef node;
    View* view;
    ShadowView* parent = nullptr;
    std::vector<ShadowView*> children;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShadowView)
};

} // namespace blueprint
