/*
 * Compares the element tree that SkinLayout gets from running the script against a hand-written
 * tree, and against the views the editor builds from the same script. Both the layout's elements
 * and the expected tree are turned into one normalised text line per element: indent by depth,
 * then the type, then name=value pairs in sorted order. This makes two trees compare line by line.
 * The second test walks the editor's components in parent-before-child order, keeping only views
 * registered with the root's view manager. It pairs them by index with the layout's elements and
 * compares their rounded parent-relative bounds and their properties.
 */
#include "pictures/SkinLayout.h"
#include "plugin/DodarirAudioProcessor.h"
#include "ui/DodarirAudioProcessorEditor.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <tuple>

// What the script user interface lays out: every element with its type and the properties it is
// handed, in both layouts and both themes, and the skins' layout, which is the same run of the
// script, against the editor's own views.

using namespace zozavodi;
using zozavodi::pictures::SkinLayout;

namespace
{
juce::String describe (const juce::var& value)
{
    // Booleans are written as the words true and false so they match tokens such as no-arrow=true
    // in the expected lists.
    if (value.isBool())
        return value ? "true" : "false";
    return value.toString();
}

/** "Type name=value ...", indented by depth, with each name once (the last value wins, as when
    the script merges style sets) and the names sorted, so that two lines compare by content. */
juce::String normalise (int depth, const juce::String& type, const juce::StringArray& properties)
{
    // The map sorts by name, and a later value for the same name overwrites an earlier one. For
    // example, the tokens b=1 a=2 b=3 become "Type a=2 b=3".
    std::map<juce::String, juce::String> byName;
    for (const auto& property : properties)
        byName[property.upToFirstOccurrenceOf ("=", false, false)] = property.fromFirstOccurrenceOf ("=", false, false);
    // Each level of depth adds two spaces before the type.
    juce::String line = juce::String::repeatedString ("  ", depth) + type;
    for (const auto& [name, value] : byName)
        line << " " << name << "=" << value;
    return line;
}

juce::StringArray describeTree (const SkinLayout& layout)
{
    juce::StringArray lines;
    // Elements are visited in the order the layout stores them, so the expected tree must list
    // them in that same order.
    for (const auto& element : layout.getElements())
    {
        juce::StringArray properties;
        for (const auto& property : element.properties)
            properties.add (property.name.toString() + "=" + describe (property.value));
        lines.add (normalise (element.depth, element.type, properties));
    }
    return lines;
}

// The style sets of the script user interface, as "name=value" lists.
const juce::String fullSize = "width=100% height=100%";
const juce::String flexColumn = "display=flex flex-direction=column";
const juce::String knobLabelBox = "width=100% height=90% margin-top=7%";
// Square knob cells: aspect-ratio=1 makes the height follow from the 12.5% width.
const juce::String knobCell = "position=relative width=12.5% aspect-ratio=1 " + flexColumn;
const juce::String positionLabelCell = "width=18% height=23%";
const juce::String pinkLabel = "color=ffff9898 background-color=00000000";
const juce::String baseCombo =
    "arrow-color=00ffffff background-color=00000000 outline-color=00000000 focused-outline-color=ffffffff "
    "button-color=ffff0000 popup-color=aa000000 highlight-background-color=ff232323 no-arrow=true";
// The colour tokens come after the shared ones, but normalise sorts names, so their order does not
// affect the comparison.
const juce::String pinkCombo = baseCombo + " color=ffff9898 highlight-color=ffff9898";
const juce::String cyanCombo = baseCombo + " color=ff2eceda highlight-color=ff2eceda";

/** The tree the script must lay out, element by element: its depth, type and properties. */
juce::StringArray expectedTree (bool advanced)
{
    juce::StringArray lines;
    // Properties are split on single spaces with no quote characters, so no value in these lists
    // may contain a space.
    const auto add = [&lines] (int depth, const char* type, const juce::String& properties = {})
    { lines.add (normalise (depth, type, juce::StringArray::fromTokens (properties, " ", ""))); };
    // A knob composite: a square box of its own, holding the knob and its label, which both get
    // every property of the composite. (The box keeps itself square, so that a height of 100%
    // resolves inside a box whose height comes from its own aspect ratio.)
    const auto knob = [&] (int depth, const char* labelType, const juce::String& composite)
    {
        // The outer box of a knob composite, which holds the knob and its label as absolutely
        // positioned children.
        add (depth, "View", "position=relative " + flexColumn + " width=100% height=100% aspect-ratio=1");
        // The knob gets the composite's properties plus a box filling its parent.
        add (depth + 1, "KnobView", composite + " position=absolute width=100% height=100%");
        // The label is stacked over the knob in the same box, using the shared label geometry.
        add (depth + 1, labelType, composite + " position=absolute " + knobLabelBox);
    };
    // Property sets for the three knob families; each call to knob appends its own paramId.
    const juce::String rotation = "start=-180 end=180 knobColor=yellow color=FFFFE76A background-color=00000000";
    const juce::String scale = "start=-135 end=135 knobColor=green color=FF95FF99 background-color=00000000";
    const juce::String density = "start=-135 end=135 knobColor=purple color=FFD8A7FF background-color=00000000";

    // Root element; the theme flag never changes this tree, so the light and dark runs are checked
    // against the same lines.
    add (0, "View", "width=100% height=100% background-color=#ffbbbbbf");
    add (1, "BackgroundImageView", fullSize + " position=absolute");
    add (1, "View", fullSize);
    // The advanced content column is 73.22% wide, leaving room for the 26.78% side panel added at
    // depth 2 further down; 73.22 + 26.78 = 100.
    add (2, "View", juce::String ("flex-direction=column height=100% width=") + (advanced ? "73.22%" : "100%"));

    // The main panel.
    add (3, "View", juce::String ("width=100% flex-direction=column height=") + (advanced ? "70.95%" : "92%"));
    // The main panel's upper row, which holds the input column, both pan areas and the output
    // column.
    add (4, "View", "height=73%");
    add (5, "View", "width=15% flex-direction=column");
    add (6,
         "InputLevelMeterView",
         "drawMode=2 width=20% height=48.6% margin-top=65% margin-bottom=19% margin-horizontal=44%");
    add (6,
         "InputChannelConfigSelect",
         pinkCombo + " width=60% height=5.5% margin-vertical=19.2% margin-horizontal=22%");
    add (5, "View", "width=35% flex-direction=column");
    // The left and right pan areas are squares whose size comes from their width.
    add (6, "LeftPanAreaView", "aspect-ratio=1 margin-top=6.3% margin-left=1.5% width=95.5%");
    add (6, "ProductLogo", "width=40% height=8% margin-top=3% margin-left=7.5%");
    add (7, "View", "width=100% height=100%");
    add (5, "View", "width=35% display=flex flex-direction=column");
    add (6, "RightPanAreaView", "aspect-ratio=1 margin-top=6.3% margin-left=3% margin-right=2% width=95%");
    add (6, "HelpButton", "width=5% height=5% right=0 margin-top=5% margin-left=87.5%");
    add (5, "View", "width=15% flex-direction=column");
    add (6, "View", "height=73% align-items=flex-end");
    add (7, "MasterGainSliderView", "width=20% height=70% margin-left=20%");
    add (7, "OutputLevelMeterView", "drawMode=2 width=20% height=66% margin-left=9% margin-bottom=5%");
    add (6,
         "GenericLabelView",
         "paramId=MasterGain " + pinkLabel +
             " width=61% height=5.5% margin-top=8.5% margin-horizontal=17% font-scale=0.575");
    add (6, "OutputChannelConfigSelect", pinkCombo + " width=61% height=5.5% margin-top=9% margin-horizontal=17%");
    // The lower row takes whatever height the upper row's 73% leaves.
    add (4, "View", "flex-grow=1");
    add (5, "View", "width=45% margin-top=6.7% margin-left=5.65% align-items=center");
    // Each tuple gives one knob cell: its left margin, the knob and label types, and the knob's
    // start and end.
    for (const auto& [marginLeft, knobType, labelType, start, end] :
         {std::make_tuple ("12.3%", "AzimuthKnobView", "AzimuthLabelView", "-180", "180"),
          std::make_tuple ("17%", "ElevationKnobView", "ElevationLabelView", "90", "90"),
          std::make_tuple ("16.5%", "RadiusKnobView", "RadiusLabelView", "-150", "150")})
    {
        add (6, "View", knobCell + " margin-left=" + marginLeft);
        add (7,
             knobType,
             "position=absolute " + fullSize + " " + pinkLabel + " knobColor=pink start=" + start + " end=" + end);
        add (7, labelType, "position=absolute " + knobLabelBox + " " + pinkLabel);
    }
    add (5, "View", "width=40% margin-top=5% align-items=center");
    // One label cell each for the three position parameters, with its own left margin.
    for (const auto& [marginLeft, paramId] : {std::make_pair ("17%", "Panner3D_X"),
                                              std::make_pair ("10.5%", "Panner3D_Y"),
                                              std::make_pair ("11%", "Panner3D_Z")})
    {
        add (6, "View", juce::String ("margin-left=") + marginLeft + " " + positionLabelCell);
        add (7,
             "GenericLabelView",
             juce::String ("paramId=") + paramId + " " + pinkLabel + " " + fullSize +
                 " margin-top=2% font-scale=0.575");
    }
    add (5, "View", "width=16.5% align-items=flex-end");
    add (6, "AdvancedModeSwitch", "width=50% height=18.5% margin-bottom=27% margin-left=21.5%");
    // A normal layout stops after the main panel. An advanced one continues with a rotation and
    // scale panel of height 29.05%, which fills the rest of the 70.95% main panel's column (70.95
    // + 29.05 = 100).
    if (! advanced)
        return lines;

    // The rotation and scale panel, under the main panel.
    add (3, "View", "height=29.05%");
    // The rotation container: one square cell per rotation angle, each holding a knob composite.
    add (4, "View", "width=36.75% height=50% margin-top=6% margin-left=7%");
    for (const auto& [marginLeft, paramId] : {std::make_pair ("10.4%", "Panner3D_YAW"),
                                              std::make_pair ("18.9%", "Panner3D_PITCH"),
                                              std::make_pair ("18.65%", "Panner3D_ROLL")})
    {
        add (5, "View", juce::String ("width=14.5% aspect-ratio=1 margin-top=12.4% margin-left=") + marginLeft);
        knob (6, "RadianLabelView", rotation + " paramId=" + paramId);
    }
    // The scale container: three rows holding the width, depth and height knobs and the three link
    // switches between them.
    add (4, "View", "width=33% height=83% margin-left=9% flex-direction=column");
    add (5, "View", "width=100% height=25.75% margin-top=12.75%");
    add (6, "View", "width=15% aspect-ratio=1 margin-left=13% margin-top=0.05%");
    knob (7, "ScaleLabelView", scale + " paramId=Width");
    // Link switches are square and sized by width alone.
    add (6, "ScaleLinkSwitch", "paramId=DepthWidthLink width=6% aspect-ratio=1 margin-top=4.5% margin-left=21.25%");
    add (6, "View", "width=15% aspect-ratio=1 margin-left=20.8% margin-top=0.1%");
    knob (7, "ScaleLabelView", scale + " paramId=Depth");
    add (5, "View", "width=100% height=17%");
    add (6, "ScaleLinkSwitch", "paramId=WidthHeightLink width=6% aspect-ratio=1 margin-top=2.5% margin-left=34.9%");
    add (6, "ScaleLinkSwitch", "paramId=HeightDepthLink width=6% aspect-ratio=1 margin-top=1.75% margin-left=21.94%");
    add (5, "View", "width=100% height=35%");
    add (6, "View", "width=15% aspect-ratio=1 margin-left=44.5% margin-top=1.25%");
    knob (7, "ScaleLabelView", scale + " paramId=Height");
    // The dark mode switch sits in the rotation and scale panel, a child of that panel and a
    // sibling of both containers.
    add (4, "DarkModeSwitch", "width=6.75% height=15% margin-top=8.8% margin-left=3.5%");

    // The side panel.
    add (2, "View", "width=26.78% flex-direction=column align-items=center");
    // The side panel's contents are centred by align-items, so the negative left margins move them
    // left of centre.
    add (3, "TranscodingQualitySlider", "width=63% height=5% margin-top=39.5% margin-left=-6%");
    add (3, "View", "width=15% aspect-ratio=1 margin-top=20.3% margin-left=41.5%");
    knob (4, "GenericLabelView", density + " paramId=WChannelGain");
    // Both plots share the same size, with a width-to-height ratio of 1.95.
    const juce::String plot = "width=48.5% aspect-ratio=1.95 margin-top=2.65% margin-left=-6.5%";
    // The two attenuation selectors differ only in their colour sets and top margins.
    add (3, "DistanceGainAttSelectView", "width=54.5% height=2.65% margin-left=-6% margin-top=27.25% " + pinkCombo);
    add (3, "DistanceGainAttPlotView", plot);
    add (3, "DistanceAttLinkSwitch", "width=7% aspect-ratio=1 margin-top=8.25% margin-left=-6.5%");
    add (3, "DistanceEqGainAttSelectView", "width=54.5% height=2.65% margin-left=-6% margin-top=10.5% " + cyanCombo);
    add (3, "DistanceEqGainAttPlotView", plot);
    return lines;
}
} // namespace

TEST (ScriptLayout, EveryElementGetsItsTypeAndPropertiesInBothLayoutsAndThemes)
{
    for (const auto advanced : {false, true})
        for (const auto dark : {false, true})
        {
            // Each layout is laid out at its own pixel size, 1030 by 658 for normal and 1407 by
            // 853 for advanced.
            const SkinLayout layout (advanced, dark, advanced ? 1407.0f : 1030.0f, advanced ? 853.0f : 658.0f);
            // A script error would leave the tree incomplete, so the test stops here and prints
            // the errors.
            ASSERT_TRUE (layout.getScriptErrors().isEmpty()) << layout.getScriptErrors().joinIntoString ("\n");
            const auto actual = describeTree (layout);
            const auto expected = expectedTree (advanced);
            // Looping to the longer length reports every missing or extra element by index,
            // because a StringArray index past its end gives an empty string.
            for (int i = 0; i < std::max (actual.size(), expected.size()); ++i)
                EXPECT_EQ (actual[i], expected[i])
                    << "element " << i << (advanced ? ", advanced" : ", normal") << (dark ? ", dark" : ", light");
            // Checks the lengths separately, since a run of mismatched lines alone does not show
            // which tree is longer.
            EXPECT_EQ (actual.size(), expected.size());
        }
}

TEST (ScriptLayout, TheSkinsAreLaidOutAsTheEditorLaysOutItsViews)
{
    for (const auto advanced : {false, true})
    {
        // The editor is declared after the processor, so it is destroyed first.
        DodarirAudioProcessor processor;
        // The mode must be set before the editor is created, because the editor builds the layout
        // that matches it.
        processor.getConfigState().setProperty (ConfigStateIds::isAdvanced, advanced, nullptr);
        std::unique_ptr<DodarirAudioProcessorEditor> editor (
            dynamic_cast<DodarirAudioProcessorEditor*> (processor.createEditorIfNeeded()));
        ASSERT_NE (editor, nullptr);
        ASSERT_TRUE (editor->isScriptLoaded());
        auto& root = editor->getScriptRoot();

        // The editor's own views, parents before children, as the script made them.
        std::vector<const blueprint::View*> views;
        // A depth-first, pre-order walk, so each parent is pushed before any of its children. That
        // is the same order the layout uses for its elements.
        std::function<void (const juce::Component&)> walk = [&] (const juce::Component& component)
        {
            for (const auto* child : component.getChildren())
            {
                const auto* view = dynamic_cast<const blueprint::View*> (child);
                // Keeps only views whose id looks up back to the same view, which drops components
                // the script did not create.
                if (view != nullptr && root.getViewManager().getViewById (view->getViewId()) == view)
                    views.push_back (view);
                walk (*child);
            }
        };
        walk (root);

        // The skins' layout is run at the root's actual size with the light theme, so its elements
        // can be compared with the editor's views.
        const SkinLayout layout (
            advanced, false, static_cast<float> (root.getWidth()), static_cast<float> (root.getHeight()));
        const auto& elements = layout.getElements();
        // Elements are paired with views by index from here on, so the counts must match first.
        ASSERT_EQ (views.size(), elements.size()) << (advanced ? "advanced" : "normal");
        for (size_t i = 0; i < views.size(); ++i)
        {
            const auto& element = elements[i];
            // The view's place in its parent, as the root rounds the layout it computed.
            const auto* parent = dynamic_cast<const blueprint::View*> (views[i]->getParentComponent());
            auto parentOrigin = juce::Point<float>();
            // Searches backwards for the parent among earlier views; pre-order guarantees that a
            // parent comes before its children. If no parent is found, the view is a direct child
            // of the root and the origin stays at 0,0.
            for (auto k = i; k-- > 0;)
                if (views[k] == parent)
                {
                    parentOrigin = elements[k].bounds.getPosition();
                    break;
                }
            // Element bounds are converted to the parent's coordinates before rounding. For
            // example, an element at 110.4, 20.6 under a parent at 100, 20 becomes 10.4, 0.6 and
            // rounds to 10, 1.
            const auto local = element.bounds - parentOrigin;
            EXPECT_EQ (views[i]->getBounds(),
                       juce::Rectangle<int> (juce::roundToInt (local.getX()),
                                             juce::roundToInt (local.getY()),
                                             juce::roundToInt (local.getWidth()),
                                             juce::roundToInt (local.getHeight())))
                << element.type << " " << i;
            // Every property the layout gives an element must also be on the matching view with
            // the same value.
            for (const auto& property : element.properties)
                EXPECT_EQ (views[i]->getProperties()[property.name], property.value)
                    << element.type << " " << property.name.toString();
        }

        // Every box the skins frame is named.
        for (const auto* name : {"TopRow",
                                 "MainPanel",
                                 "InputLevelMeterView",
                                 "InputChannelConfigSelect",
                                 "LeftPanAreaView",
                                 "RightPanAreaView",
                                 "ProductLogo",
                                 "MasterGainSliderView",
                                 "OutputLevelMeterView",
                                 "MasterGainLabel",
                                 "OutputChannelConfigSelect",
                                 "AzimuthKnob",
                                 "ElevationKnob",
                                 "RadiusKnob",
                                 "XLabel",
                                 "YLabel",
                                 "ZLabel",
                                 "AdvancedModeSwitch"})
            EXPECT_TRUE (layout.contains (name)) << name;
        // Names that only the advanced layout contains.
        if (advanced)
            for (const auto* name : {"RotationScalePanel",
                                     "RotationContainer",
                                     "ScaleContainer",
                                     "DarkModeSwitch",
                                     "YawKnob",
                                     "PitchKnob",
                                     "RollKnob",
                                     "WidthKnob",
                                     "DepthKnob",
                                     "HeightKnob",
                                     "DepthWidthLink",
                                     "WidthHeightLink",
                                     "HeightDepthLink",
                                     "AdvancedSidePanel",
                                     "TranscodingQualitySlider",
                                     "DensityKnob",
                                     "DensityKnobBox",
                                     "DistanceGainAttSelectView",
                                     "DistanceGainAttPlotView",
                                     "DistanceAttLinkSwitch",
                                     "DistanceEqGainAttSelectView",
                                     "DistanceEqGainAttPlotView"})
                EXPECT_TRUE (layout.contains (name)) << name;
    }
}
