#include "SkinLayout.h"

#include "blueprint/ShadowView.h"

#include <memory>
#include <vector>

namespace zozavodi::pictures
{

namespace
{
    using Properties = std::vector<std::pair<const char*, juce::var>>;

    // One box of the script's tree; an empty name marks a box that is only structure.
    struct Box
    {
        juce::String name;
        Properties properties;
        std::vector<Box> children;
    };

    Properties operator+ (Properties first, const Properties& second)
    {
        first.insert (first.end(), second.begin(), second.end());
        return first;
    }

    const Properties fullSize { { "width", "100%" }, { "height", "100%" } };
    const Properties flexColumn { { "display", "flex" }, { "flex-direction", "column" } };
    const Properties knobCell = Properties { { "position", "relative" }, { "width", "12.5%" }, { "aspect-ratio", 1 } } + flexColumn;
    const Properties positionLabelCell { { "width", "18%" }, { "height", "23%" } };

    // A knob composite fills its box and holds the knob view and its label, both absolute. The
    // knob view is named; the box is named with "Box" appended.
    Box knobBox (const juce::String& name, Properties properties)
    {
        const Properties knobLabelBox { { "width", "100%" }, { "height", "90%" }, { "margin-top", "7%" } };
        Box composite { {}, Properties { { "position", "relative" } } + flexColumn + fullSize + Properties { { "aspect-ratio", 1 } },
                        { { name, Properties { { "position", "absolute" } } + fullSize, {} },
                          { {}, Properties { { "position", "absolute" } } + knobLabelBox, {} } } };
        return { name + "Box", std::move (properties), { composite } };
    }

    Box mainPanel (float heightPercent)
    {
        Box inputContainer { {}, { { "width", "15%" }, { "flex-direction", "column" } },
                             { { "InputLevelMeterView", { { "width", "20%" }, { "height", "48.6%" }, { "margin-top", "65%" }, { "margin-bottom", "19%" }, { "margin-horizontal", "44%" } }, {} },
                               { "InputChannelConfigSelect", { { "width", "60%" }, { "height", "5.5%" }, { "margin-vertical", "19.2%" }, { "margin-horizontal", "22%" } }, {} } } };

        Box leftPanAreaWrap { {}, { { "width", "35%" }, { "flex-direction", "column" } },
                              { { "LeftPanAreaView", { { "aspect-ratio", 1 }, { "margin-top", "6.3%" }, { "margin-left", "1.5%" }, { "width", "95.5%" } }, {} },
                                { "ProductLogo", { { "width", "40%" }, { "height", "8%" }, { "margin-top", "3%" }, { "margin-left", "7.5%" } }, {} } } };

        Box rightPanAreaWrap { {}, { { "width", "35%" }, { "display", "flex" }, { "flex-direction", "column" } },
                               { { "RightPanAreaView", { { "aspect-ratio", 1 }, { "margin-top", "6.3%" }, { "margin-left", "3%" }, { "margin-right", "2%" }, { "width", "95%" } }, {} },
                                 { "HelpButton", { { "width", "5%" }, { "height", "5%" }, { "right", "0" }, { "margin-top", "5%" }, { "margin-left", "87.5%" } }, {} } } };

        Box outputContainer { {}, { { "width", "15%" }, { "flex-direction", "column" } },
                              { { {}, { { "height", "73%" }, { "align-items", "flex-end" } },
                                  { { "MasterGainSliderView", { { "width", "20%" }, { "height", "70%" }, { "margin-left", "20%" } }, {} },
                                    { "OutputLevelMeterView", { { "width", "20%" }, { "height", "66%" }, { "margin-left", "9%" }, { "margin-bottom", "5%" } }, {} } } },
                                { "MasterGainLabel", { { "width", "61%" }, { "height", "5.5%" }, { "margin-top", "8.5%" }, { "margin-horizontal", "17%" } }, {} },
                                { "OutputChannelConfigSelect", { { "width", "61%" }, { "height", "5.5%" }, { "margin-top", "9%" }, { "margin-horizontal", "17%" } }, {} } } };

        Box positionKnobs { {}, { { "width", "45%" }, { "margin-top", "6.7%" }, { "margin-left", "5.65%" }, { "align-items", "center" } },
                            { knobBox ("AzimuthKnob", knobCell + Properties { { "margin-left", "12.3%" } }),
                              knobBox ("ElevationKnob", knobCell + Properties { { "margin-left", "17%" } }),
                              knobBox ("RadiusKnob", knobCell + Properties { { "margin-left", "16.5%" } }) } };

        Box positionLabels { {}, { { "width", "40%" }, { "margin-top", "5%" }, { "align-items", "center" } },
                             { { "XLabel", Properties { { "margin-left", "17%" } } + positionLabelCell, {} },
                               { "YLabel", Properties { { "margin-left", "10.5%" } } + positionLabelCell, {} },
                               { "ZLabel", Properties { { "margin-left", "11%" } } + positionLabelCell, {} } } };

        Box modeToggle { {}, { { "width", "16.5%" }, { "align-items", "flex-end" } },
                         { { "AdvancedModeSwitch", { { "width", "50%" }, { "height", "18.5%" }, { "margin-bottom", "27%" }, { "margin-left", "21.5%" } }, {} } } };

        return { "MainPanel",
                 { { "width", "100%" }, { "height", juce::String (heightPercent) + "%" }, { "flex-direction", "column" } },
                 { { "TopRow", { { "height", "73%" } }, { inputContainer, leftPanAreaWrap, rightPanAreaWrap, outputContainer } },
                   { "BottomRow", { { "flex-grow", 1 } }, { positionKnobs, positionLabels, modeToggle } } } };
    }

    Box rotationScalePanel()
    {
        const auto rotationKnob = [] (const char* name, const char* marginLeft) {
            return knobBox (name, { { "width", "14.5%" }, { "aspect-ratio", 1 }, { "margin-top", "12.4%" }, { "margin-left", marginLeft } });
        };
        const auto scaleKnob = [] (const char* name, const char* marginLeft, const char* marginTop) {
            return knobBox (name, { { "width", "15%" }, { "aspect-ratio", 1 }, { "margin-left", marginLeft }, { "margin-top", marginTop } });
        };
        const auto link = [] (const char* name, const char* marginTop, const char* marginLeft) {
            return Box { name, { { "width", "6%" }, { "aspect-ratio", 1 }, { "margin-top", marginTop }, { "margin-left", marginLeft } }, {} };
        };

        Box rotation { "RotationContainer", { { "width", "36.75%" }, { "height", "50%" }, { "margin-top", "6%" }, { "margin-left", "7%" } },
                       { rotationKnob ("YawKnob", "10.4%"), rotationKnob ("PitchKnob", "18.9%"), rotationKnob ("RollKnob", "18.65%") } };

        Box scale { "ScaleContainer", { { "width", "33%" }, { "height", "83%" }, { "margin-left", "9%" }, { "flex-direction", "column" } },
                    { { {}, { { "width", "100%" }, { "height", "25.75%" }, { "margin-top", "12.75%" } },
                        { scaleKnob ("WidthKnob", "13%", "0.05%"), link ("DepthWidthLink", "4.5%", "21.25%"), scaleKnob ("DepthKnob", "20.8%", "0.1%") } },
                      { {}, { { "width", "100%" }, { "height", "17%" } },
                        { link ("WidthHeightLink", "2.5%", "34.9%"), link ("HeightDepthLink", "1.75%", "21.94%") } },
                      { {}, { { "width", "100%" }, { "height", "35%" } }, { scaleKnob ("HeightKnob", "44.5%", "1.25%") } } } };

        return { "RotationScalePanel", { { "height", "29.05%" } },
                 { rotation, scale, { "DarkModeSwitch", { { "width", "6.75%" }, { "height", "15%" }, { "margin-top", "8.8%" }, { "margin-left", "3.5%" } }, {} } } };
    }

    Box advancedSidePanel()
    {
        const Properties plot { { "width", "48.5%" }, { "aspect-ratio", 1.95 }, { "margin-top", "2.65%" }, { "margin-left", "-6.5%" } };
        return { "AdvancedSidePanel", { { "width", "26.78%" }, { "flex-direction", "column" }, { "align-items", "center" } },
                 { { "TranscodingQualitySlider", { { "width", "63%" }, { "height", "5%" }, { "margin-top", "39.5%" }, { "margin-left", "-6%" } }, {} },
                   knobBox ("DensityKnob", { { "width", "15%" }, { "aspect-ratio", 1 }, { "margin-top", "20.3%" }, { "margin-left", "41.5%" } }),
                   { "DistanceGainAttSelectView", { { "width", "54.5%" }, { "height", "2.65%" }, { "margin-left", "-6%" }, { "margin-top", "27.25%" } }, {} },
                   { "DistanceGainAttPlotView", plot, {} },
                   { "DistanceAttLinkSwitch", { { "width", "7%" }, { "aspect-ratio", 1 }, { "margin-top", "8.25%" }, { "margin-left", "-6.5%" } }, {} },
                   { "DistanceEqGainAttSelectView", { { "width", "54.5%" }, { "height", "2.65%" }, { "margin-left", "-6%" }, { "margin-top", "10.5%" } }, {} },
                   { "DistanceEqGainAttPlotView", plot, {} } } };
    }

    Box editorTree (bool advanced)
    {
        Box column { "MainColumn", { { "flex-direction", "column" }, { "width", advanced ? "73.22%" : "100%" }, { "height", "100%" } },
                     { mainPanel (advanced ? 70.95f : 92.0f) } };
        if (advanced)
            column.children.push_back (rotationScalePanel());

        Box row { {}, fullSize, { column } };
        if (advanced)
            row.children.push_back (advancedSidePanel());

        return { "Editor", fullSize, { row } };
    }

    // Members are destroyed in reverse order, so the children unlink before their parent goes.
    struct Node
    {
        juce::String name;
        std::unique_ptr<blueprint::ShadowView> shadow;
        std::vector<std::unique_ptr<Node>> children;
    };

    std::unique_ptr<Node> build (const Box& box)
    {
        auto node = std::make_unique<Node>();
        node->name = box.name;
        node->shadow = std::make_unique<blueprint::ShadowView> (nullptr);
        for (const auto& [name, value] : box.properties)
            node->shadow->setProperty (name, value);
        for (const auto& child : box.children)
        {
            node->children.push_back (build (child));
            node->shadow->addChild (node->children.back()->shadow.get());
        }
        return node;
    }

    void collect (const Node& node, juce::Point<float> origin, std::map<juce::String, juce::Rectangle<float>>& into)
    {
        const auto bounds = node.shadow->getCachedLayoutBounds() + origin;
        if (node.name.isNotEmpty())
            into[node.name] = bounds;
        for (const auto& child : node.children)
            collect (*child, bounds.getPosition(), into);
    }
} // namespace

SkinLayout::SkinLayout (bool advanced, float editorWidth, float editorHeight)
{
    auto root = build (editorTree (advanced));
    root->shadow->computeLayout (editorWidth, editorHeight);
    collect (*root, {}, rectangles);
}

juce::Rectangle<float> SkinLayout::operator[] (const juce::String& name) const
{
    const auto found = rectangles.find (name);
    jassert (found != rectangles.end());
    return found != rectangles.end() ? found->second : juce::Rectangle<float>();
}

} // namespace zozavodi::pictures
