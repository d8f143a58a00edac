/*
 * Lets Yoga size text leaves. The constructor stores the TextView as the node's context and
 * installs a static measure callback, which asks that view for its text size at the offered width
 * and fits each dimension to Yoga's measure mode.
 */
#include "TextShadowView.h"

namespace blueprint
{

TextShadowView::TextShadowView (TextView* textView)
    : ShadowView (textView)
{
    YGNodeSetContext (node, textView);
    YGNodeSetMeasureFunc (node, measure);
}

YGSize
TextShadowView::measure (YGNodeRef node, float width, YGMeasureMode widthMode, float height, YGMeasureMode heightMode)
{
    auto* textView = static_cast<TextView*> (YGNodeGetContext (node));
    // An undefined width mode measures without wrapping width.
    const auto size = textView->measureText (widthMode == YGMeasureModeUndefined ? YGUndefined : width);

    // Exactly forces the available size, AtMost clamps it (wanted 120 with 80 available gives 80),
    // and Undefined keeps the wanted size.
    auto fit = [] (float wanted, float available, YGMeasureMode mode)
    {
        switch (mode)
        {
        case YGMeasureModeExactly:
            return available;
        case YGMeasureModeAtMost:
            return juce::jmin (wanted, available);
        case YGMeasureModeUndefined:
            return wanted;
        }
        return wanted;
    };
    return {fit (size.getWidth(), width, widthMode), fit (size.getHeight(), height, heightMode)};
}

} // namespace blueprint
