/*
 * Builds the Yoga layout tree behind the views. Each ShadowView owns one Yoga node made from a
 * shared web-defaults config and keeps its own vector of child ShadowViews, which mirrors the Yoga
 * children except below nodes that measure themselves. A static table maps the script's property
 * names to setters that parse the value and call the matching Yoga style function. computeLayout
 * runs Yoga from a root node, after which flushViewLayout walks the tree and gives each view its
 * rounded bounds. Fatal Yoga log messages are turned into exceptions, so a failed Yoga assertion
 * reaches the caller as std::logic_error.
 */
#include "ShadowView.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <unordered_map>

namespace blueprint
{

namespace
{
    // Yoga aborts after logging a failed assertion. Throwing from the logger stops that: the
    // script gets an error, the host keeps running.
    int throwOnFatal (YGConfigRef, YGNodeRef, YGLogLevel level, const char* format, va_list args)
    {
        // Non-fatal messages are dropped; returning 0 tells Yoga the message was handled.
        if (level != YGLogLevelFatal)
            return 0;
        // vsnprintf truncates longer messages to 511 characters and always terminates the buffer.
        char message[512]{};
        std::vsnprintf (message, sizeof (message), format, args);
        throw std::logic_error (message);
    }

    YGConfigRef webDefaults()
    {
        // Built once on first use and never freed; every node shares it. The logger is also set on
        // Yoga's default config, so nodes made without this config throw in the same way.
        static const auto config = []
        {
            YGConfigSetLogger (YGConfigGetDefault(), throwOnFatal);
            auto* created = YGConfigNew();
            YGConfigSetUseWebDefaults (created, true);
            YGConfigSetLogger (created, throwOnFatal);
            return created;
        }();
        return config;
    }

    struct Length
    {
        enum class Kind
        {
            points,
            percent,
            automatic,
            undefined
        };
        Kind kind = Kind::undefined;
        float value = YGUndefined;
    };

    // Examples: 12 gives 12 points, " 50% " gives 50 percent, "12px" gives 12 points, "auto" gives
    // auto, and "abc", "", a bool or an object all give undefined, which the setters turn into a
    // reset.
    Length parseLength (const juce::var& value)
    {
        if (value.isInt() || value.isInt64() || value.isDouble())
            return {Length::Kind::points, static_cast<float> (value)};

        if (! value.isString())
            return {};

        auto text = value.toString().trim();
        if (text == "auto")
            return {Length::Kind::automatic, YGUndefined};
        if (text.endsWithChar ('%'))
            return {Length::Kind::percent, text.dropLastCharacters (1).trim().getFloatValue()};
        if (text.endsWithIgnoreCase ("px"))
            text = text.dropLastCharacters (2).trim();
        // Only texts made of digits, signs, dots and exponent letters count as plain numbers; any
        // other text is undefined rather than being read as 0.
        if (text.isNotEmpty() && text.containsOnly ("0123456789.-+eE"))
            return {Length::Kind::points, text.getFloatValue()};
        return {};
    }

    // An empty or blank string resets the value to undefined, and a bool counts as 0 or 1. Any
    // other type also resets.
    float parseNumber (const juce::var& value)
    {
        if (value.isString())
            return value.toString().trim().isEmpty() ? YGUndefined : value.toString().getFloatValue();
        if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
            return static_cast<float> (value);
        return YGUndefined;
    }

    // Matching is exact and case-sensitive after trimming, so "Row" or an unknown name gives the
    // fallback.
    template <typename Enum>
    Enum parseEnum (const juce::var& value, std::initializer_list<std::pair<const char*, Enum>> names, Enum fallback)
    {
        const auto text = value.toString().trim();
        for (const auto& [name, entry] : names)
            if (text == name)
                return entry;
        return fallback;
    }

    // Each caller passes its own fallback: stretch for align-items and align-content, auto for
    // align-self.
    YGAlign parseAlign (const juce::var& value, YGAlign fallback)
    {
        return parseEnum<YGAlign> (value,
                                   {{"auto", YGAlignAuto},
                                    {"flex-start", YGAlignFlexStart},
                                    {"center", YGAlignCenter},
                                    {"flex-end", YGAlignFlexEnd},
                                    {"stretch", YGAlignStretch},
                                    {"baseline", YGAlignBaseline},
                                    {"space-between", YGAlignSpaceBetween},
                                    {"space-around", YGAlignSpaceAround}},
                                   fallback);
    }

    using Setter = std::function<void (YGNodeRef, const juce::var&)>;

    // A length with pixels, percentages and (where Yoga has it) auto.
    Setter
    lengthSetter (void (*points) (YGNodeRef, float), void (*percent) (YGNodeRef, float), void (*automatic) (YGNodeRef))
    {
        // Undefined values reset the property through the points setter. For properties that have
        // no auto form, "auto" resets them in the same way.
        return [=] (YGNodeRef node, const juce::var& value)
        {
            const auto length = parseLength (value);
            switch (length.kind)
            {
            case Length::Kind::points:
                points (node, length.value);
                break;
            case Length::Kind::percent:
                percent (node, length.value);
                break;
            case Length::Kind::automatic:
                if (automatic != nullptr)
                    automatic (node);
                else
                    points (node, YGUndefined);
                break;
            case Length::Kind::undefined:
                points (node, YGUndefined);
                break;
            }
        };
    }

    Setter edgeSetter (std::initializer_list<YGEdge> edges,
                       void (*points) (YGNodeRef, YGEdge, float),
                       void (*percent) (YGNodeRef, YGEdge, float),
                       void (*automatic) (YGNodeRef, YGEdge))
    {
        // Copied into a vector because the initializer_list's array ends with this call, while the
        // returned lambda outlives it.
        const std::vector<YGEdge> edgeList (edges);
        return [=] (YGNodeRef node, const juce::var& value)
        {
            const auto length = parseLength (value);
            for (auto edge : edgeList)
            {
                switch (length.kind)
                {
                case Length::Kind::points:
                    points (node, edge, length.value);
                    break;
                case Length::Kind::percent:
                    percent (node, edge, length.value);
                    break;
                case Length::Kind::automatic:
                    if (automatic != nullptr)
                        automatic (node, edge);
                    else
                        points (node, edge, YGUndefined);
                    break;
                case Length::Kind::undefined:
                    points (node, edge, YGUndefined);
                    break;
                }
            }
        };
    }

    // Adds nine names per prefix; for example "margin-horizontal" sets YGEdgeHorizontal and
    // "margin" sets YGEdgeAll.
    void addEdgeFamily (std::unordered_map<juce::String, Setter>& setters,
                        const juce::String& prefix,
                        void (*points) (YGNodeRef, YGEdge, float),
                        void (*percent) (YGNodeRef, YGEdge, float),
                        void (*automatic) (YGNodeRef, YGEdge))
    {
        setters[prefix] = edgeSetter ({YGEdgeAll}, points, percent, automatic);
        setters[prefix + "-top"] = edgeSetter ({YGEdgeTop}, points, percent, automatic);
        setters[prefix + "-right"] = edgeSetter ({YGEdgeRight}, points, percent, automatic);
        setters[prefix + "-bottom"] = edgeSetter ({YGEdgeBottom}, points, percent, automatic);
        setters[prefix + "-left"] = edgeSetter ({YGEdgeLeft}, points, percent, automatic);
        setters[prefix + "-start"] = edgeSetter ({YGEdgeStart}, points, percent, automatic);
        setters[prefix + "-end"] = edgeSetter ({YGEdgeEnd}, points, percent, automatic);
        setters[prefix + "-horizontal"] = edgeSetter ({YGEdgeHorizontal}, points, percent, automatic);
        setters[prefix + "-vertical"] = edgeSetter ({YGEdgeVertical}, points, percent, automatic);
    }

    // Built once; lookups use the property name exactly as the script sends it.
    const std::unordered_map<juce::String, Setter>& layoutSetters()
    {
        static const auto setters = []
        {
            std::unordered_map<juce::String, Setter> map;
            map["width"] = lengthSetter (YGNodeStyleSetWidth, YGNodeStyleSetWidthPercent, YGNodeStyleSetWidthAuto);
            map["height"] = lengthSetter (YGNodeStyleSetHeight, YGNodeStyleSetHeightPercent, YGNodeStyleSetHeightAuto);
            map["min-width"] = lengthSetter (YGNodeStyleSetMinWidth, YGNodeStyleSetMinWidthPercent, nullptr);
            map["min-height"] = lengthSetter (YGNodeStyleSetMinHeight, YGNodeStyleSetMinHeightPercent, nullptr);
            map["max-width"] = lengthSetter (YGNodeStyleSetMaxWidth, YGNodeStyleSetMaxWidthPercent, nullptr);
            map["max-height"] = lengthSetter (YGNodeStyleSetMaxHeight, YGNodeStyleSetMaxHeightPercent, nullptr);
            map["flex-basis"] =
                lengthSetter (YGNodeStyleSetFlexBasis, YGNodeStyleSetFlexBasisPercent, YGNodeStyleSetFlexBasisAuto);

            addEdgeFamily (map, "margin", YGNodeStyleSetMargin, YGNodeStyleSetMarginPercent, YGNodeStyleSetMarginAuto);
            addEdgeFamily (map, "padding", YGNodeStyleSetPadding, YGNodeStyleSetPaddingPercent, nullptr);
            // The four offsets set Yoga's position edges and have no auto form.
            for (const auto& [name, edge] : std::initializer_list<std::pair<const char*, YGEdge>>{
                     {"top", YGEdgeTop},
                     {"right", YGEdgeRight},
                     {"bottom", YGEdgeBottom},
                     {"left", YGEdgeLeft},
                 })
                map[name] = edgeSetter ({edge}, YGNodeStyleSetPosition, YGNodeStyleSetPositionPercent, nullptr);

            // Plain numbers go through parseNumber, so an empty string clears the value and "abc"
            // is read by getFloatValue.
            map["flex"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetFlex (node, parseNumber (value)); };
            map["flex-grow"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetFlexGrow (node, parseNumber (value)); };
            map["flex-shrink"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetFlexShrink (node, parseNumber (value)); };
            map["aspect-ratio"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetAspectRatio (node, parseNumber (value)); };

            // Unknown direction names fall back to row, which matches the web defaults of the
            // config.
            map["flex-direction"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetFlexDirection (
                    node,
                    parseEnum<YGFlexDirection> (value,
                                                {{"row", YGFlexDirectionRow},
                                                 {"row-reverse", YGFlexDirectionRowReverse},
                                                 {"column", YGFlexDirectionColumn},
                                                 {"column-reverse", YGFlexDirectionColumnReverse}},
                                                YGFlexDirectionRow));
            };
            map["flex-wrap"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetFlexWrap (
                    node,
                    parseEnum<YGWrap> (
                        value,
                        {{"nowrap", YGWrapNoWrap}, {"wrap", YGWrapWrap}, {"wrap-reverse", YGWrapWrapReverse}},
                        YGWrapNoWrap));
            };
            map["justify-content"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetJustifyContent (node,
                                              parseEnum<YGJustify> (value,
                                                                    {{"flex-start", YGJustifyFlexStart},
                                                                     {"center", YGJustifyCenter},
                                                                     {"flex-end", YGJustifyFlexEnd},
                                                                     {"space-between", YGJustifySpaceBetween},
                                                                     {"space-around", YGJustifySpaceAround}},
                                                                    YGJustifyFlexStart));
            };
            map["align-items"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetAlignItems (node, parseAlign (value, YGAlignStretch)); };
            map["align-self"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetAlignSelf (node, parseAlign (value, YGAlignAuto)); };
            map["align-content"] = [] (YGNodeRef node, const juce::var& value)
            { YGNodeStyleSetAlignContent (node, parseAlign (value, YGAlignStretch)); };
            map["position"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetPositionType (node,
                                            parseEnum<YGPositionType> (value,
                                                                       {{"relative", YGPositionTypeRelative},
                                                                        {"absolute", YGPositionTypeAbsolute}},
                                                                       YGPositionTypeRelative));
            };
            map["direction"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetDirection (
                    node,
                    parseEnum<YGDirection> (
                        value,
                        {{"inherit", YGDirectionInherit}, {"ltr", YGDirectionLTR}, {"rtl", YGDirectionRTL}},
                        YGDirectionInherit));
            };
            map["display"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetDisplay (
                    node,
                    parseEnum<YGDisplay> (value, {{"flex", YGDisplayFlex}, {"none", YGDisplayNone}}, YGDisplayFlex));
            };
            map["overflow"] = [] (YGNodeRef node, const juce::var& value)
            {
                YGNodeStyleSetOverflow (
                    node,
                    parseEnum<YGOverflow> (
                        value,
                        {{"visible", YGOverflowVisible}, {"hidden", YGOverflowHidden}, {"scroll", YGOverflowScroll}},
                        YGOverflowVisible));
            };
            return map;
        }();
        return setters;
    }
} // namespace

// The view is not owned; it may be any View, and the root's node sizes its view only through
// computeLayout.
ShadowView::ShadowView (View* viewToLayOut)
    : node (YGNodeNewWithConfig (webDefaults()))
    , view (viewToLayOut)
{
}

// The children are only orphaned here, not deleted; whoever owns them must free them, and they are
// no longer linked to any Yoga parent.
ShadowView::~ShadowView()
{
    // Freeing unlinks the node from its parent node and its children; the views are not touched.
    if (parent != nullptr)
        parent->removeChild (this);
    for (auto* child : children)
        child->parent = nullptr;
    YGNodeFree (node);
}

// Returns false for names missing from the table, so the caller can treat them as non-layout
// properties. A value that cannot be parsed still returns true and resets the property.
bool ShadowView::setProperty (const juce::Identifier& name, const juce::var& value)
{
    const auto& setters = layoutSetters();
    const auto found = setters.find (name.toString());
    if (found == setters.end())
        return false;
    found->second (node, value);
    return true;
}

// An index outside the range 0 to count appends the child, so -1 or 99 with three children both
// insert at position 3.
void ShadowView::addChild (ShadowView* child, int index)
{
    jassert (child != nullptr && child->parent == nullptr);
    const auto count = static_cast<int> (children.size());
    if (index < 0 || index > count)
        index = count;

    // A node that measures itself has no layout children.
    if (YGNodeGetMeasureFunc (node) == nullptr)
    {
        // Yoga's children may skip measured-away views, so count only linked nodes before index.
        uint32_t yogaIndex = 0;
        // Example: with children [A, B, C] where B is not linked in Yoga, index 3 gives a Yoga
        // index of 2.
        for (int i = 0; i < index; ++i)
            if (YGNodeGetParent (children[static_cast<size_t> (i)]->node) == node)
                ++yogaIndex;
        YGNodeInsertChild (node, child->node, yogaIndex);
    }

    // A child of a measured node is kept only in the vector, so it can still be flushed and
    // removed while Yoga never lays it out.
    children.insert (children.begin() + index, child);
    child->parent = this;
}

// A child not in the list is ignored. The Yoga link is removed only if it exists, which covers the
// children of measured nodes.
void ShadowView::removeChild (ShadowView* child)
{
    const auto found = std::find (children.begin(), children.end(), child);
    if (found == children.end())
        return;
    if (YGNodeGetParent (child->node) == node)
        YGNodeRemoveChild (node, child->node);
    children.erase (found);
    child->parent = nullptr;
}

// Fixing the root's style size makes the root fill exactly the given area, for example 400 by 300,
// whatever its own width and height properties were.
void ShadowView::computeLayout (float width, float height)
{
    YGNodeStyleSetWidth (node, width);
    YGNodeStyleSetHeight (node, height);
    YGNodeCalculateLayout (node, width, height, YGDirectionInherit);
}

// Yoga gives these values relative to the parent node; before any layout they may be NaN.
juce::Rectangle<float> ShadowView::getCachedLayoutBounds() const
{
    return {YGNodeLayoutGetLeft (node),
            YGNodeLayoutGetTop (node),
            YGNodeLayoutGetWidth (node),
            YGNodeLayoutGetHeight (node)};
}

void ShadowView::flushViewLayout()
{
    if (view != nullptr && parent != nullptr)
    {
        const auto bounds = getCachedLayoutBounds();
        if (bounds.isFinite())
            view->setBounds (juce::roundToInt (bounds.getX()),
                             juce::roundToInt (bounds.getY()),
                             juce::roundToInt (bounds.getWidth()),
                             juce::roundToInt (bounds.getHeight()));
    }

    // Children are visited even when this node's bounds were skipped.
    for (auto* child : children)
        child->flushViewLayout();
}

// Yoga accepts a manual dirty mark only on nodes with a measure function, so other nodes are
// skipped here rather than tripping its assertion.
void ShadowView::markDirty()
{
    if (YGNodeGetMeasureFunc (node) != nullptr)
        YGNodeMarkDirty (node);
}

} // namespace blueprint
