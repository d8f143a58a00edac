#pragma once

#include "ShadowView.h"
#include "TextView.h"

namespace blueprint
{

// The layout node of a "Text" view: a leaf that Yoga measures through the view's text.
//
// Message thread only.
class TextShadowView : public ShadowView
{
public:
    explicit TextShadowView (TextView* textView);

private:
    static YGSize
    measure (YGNodeRef node, float width, YGMeasureMode widthMode, float height, YGMeasureMode heightMode);
};

} // namespace blueprint
