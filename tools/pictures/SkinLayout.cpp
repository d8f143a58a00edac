#include "SkinLayout.h"

#include "blueprint/ReactApplicationRoot.h"
#include "ui/NativeViewRegistry.h"
#include "ui/ScriptNativeFunctions.h"

#include <ScriptBundle.h>
#include <algorithm>
#include <functional>
#include <iostream>
#include <memory>

namespace zozavodi::pictures
{

namespace
{
    constexpr int noParent = -1;

    // The knobs that share one element type, by the parameter the script hands them.
    const std::map<juce::String, juce::String> knobNames{{"Panner3D_YAW", "YawKnob"},
                                                         {"Panner3D_PITCH", "PitchKnob"},
                                                         {"Panner3D_ROLL", "RollKnob"},
                                                         {"Width", "WidthKnob"},
                                                         {"Depth", "DepthKnob"},
                                                         {"Height", "HeightKnob"},
                                                         {"WChannelGain", "DensityKnob"}};

    // The knobs with an element type of their own sit straight in their box.
    const std::map<juce::String, juce::String> positionKnobNames{
        {"AzimuthKnobView", "AzimuthKnob"}, {"ElevationKnobView", "ElevationKnob"}, {"RadiusKnobView", "RadiusKnob"}};

    // The position labels are framed by their cell, the master gain's by itself.
    const std::map<juce::String, juce::String> labelCellNames{
        {"Panner3D_X", "XLabel"}, {"Panner3D_Y", "YLabel"}, {"Panner3D_Z", "ZLabel"}};

    // Boxes the skins frame, found from a named view: the name of the view, how many levels up,
    // and the name the box gets. Later rows may start from boxes that earlier rows named.
    struct Ancestor
    {
        const char* from;
        int levelsUp;
        const char* name;
    };
    const Ancestor ancestors[]{
        {"InputLevelMeterView", 2, "TopRow"},
        {"TopRow", 1, "MainPanel"},
        {"MainPanel", 1, "MainColumn"},
        {"AdvancedModeSwitch", 2, "BottomRow"},
        {"DarkModeSwitch", 1, "RotationScalePanel"},
        {"YawKnobBox", 1, "RotationContainer"},
        {"WidthKnobBox", 2, "ScaleContainer"},
        {"TranscodingQualitySlider", 1, "AdvancedSidePanel"},
    };

    // Element types that the script creates more than once, so that the type names none of them.
    bool isSharedType (const juce::String& type)
    {
        return type == "View" || type == "KnobView" || type == "GenericLabelView" || type == "RadianLabelView" ||
               type == "ScaleLabelView" || type == "ScaleLinkSwitch" || type == "AboutTextView";
    }

    // A native view as the script sees it: it keeps its properties and its element type.
    struct StandInView : public blueprint::View
    {
        explicit StandInView (const juce::String& typeName)
            : type (typeName)
        {
        }
        const juce::String type;
    };

    juce::NamedValueSet withoutFunctions (const juce::NamedValueSet& properties)
    {
        juce::NamedValueSet kept;
        for (const auto& property : properties)
            if (! property.value.isMethod())
                kept.set (property.name, property.value);
        return kept;
    }
} // namespace

SkinLayout::SkinLayout (bool advanced, bool dark, float editorWidth, float editorHeight)
{
    blueprint::ReactApplicationRoot root;
    root.onScriptError = [this] (const blueprint::EcmascriptEngine::Error& error)
    {
        scriptErrors.add (error.what());
        std::cerr << "the script user interface failed: " << error.what() << "\n";
    };

    // Stand-ins that only keep what the script hands them; the root lays them out as it would the
    // editor's views.
    for (const auto& type : getNativeViewTypes())
    {
        const juce::String name (type.name);
        root.registerViewType (name,
                               [name]
                               {
                                   auto view = std::make_unique<StandInView> (name);
                                   auto shadow = std::make_unique<blueprint::ShadowView> (view.get());
                                   return blueprint::ViewManager::ViewPair{std::move (view), std::move (shadow)};
                               });
    }
    for (const auto* name : ScriptNativeFunctions::functionNames)
        root.registerNativeMethod (name, [] (const juce::var::NativeFunctionArgs&) { return juce::var(); });

    root.setBounds (0, 0, juce::roundToInt (editorWidth), juce::roundToInt (editorHeight));
    root.evaluateScript (
        juce::String (juce::CharPointer_UTF8 (ScriptBundle::main_js), static_cast<size_t> (ScriptBundle::main_jsSize)),
        "main.js");
    // The editor sends every "ConfigState" property once the bundle has run.
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isAdvanced", advanced);
    root.dispatchEventWith ("CONFIG_STATE_CHANGE", "isDark", dark);
    root.performLayout();

    // The shadow tree holds the layout in fractions of a pixel, as the script root computed it.
    auto& views = root.getViewManager();
    std::vector<int> parents;
    std::function<void (const blueprint::ShadowView&, juce::Point<float>, int, int)> collect =
        [&] (const blueprint::ShadowView& shadow, juce::Point<float> origin, int depth, int parent)
    {
        for (const auto* child : shadow.getChildren())
        {
            const auto* view = child->getAttachedView();
            const auto bounds = child->getCachedLayoutBounds() + origin;
            Element element;
            const auto* standIn = dynamic_cast<const StandInView*> (view);
            element.type = standIn != nullptr ? standIn->type : juce::String ("View");
            element.properties = view != nullptr ? withoutFunctions (view->getProperties()) : juce::NamedValueSet();
            element.bounds = bounds;
            element.depth = depth;
            elements.push_back (element);
            parents.push_back (parent);
            collect (*child, bounds.getPosition(), depth + 1, static_cast<int> (elements.size()) - 1);
        }
    };
    if (const auto* rootShadow = views.getShadowViewById (views.getRootViewId()))
        collect (*rootShadow, {}, 0, noParent);

    const auto ancestorOf = [&parents] (int index, int levelsUp)
    {
        for (int level = 0; level < levelsUp && index != noParent; ++level)
            index = parents[static_cast<size_t> (index)];
        return index;
    };
    const auto nameElement = [this] (int index, const juce::String& name)
    {
        if (index != noParent)
            elements[static_cast<size_t> (index)].name = name;
    };

    for (int index = 0; index < static_cast<int> (elements.size()); ++index)
    {
        const auto& element = elements[static_cast<size_t> (index)];
        const auto paramId = element.properties["paramId"].toString();
        if (! isSharedType (element.type))
        {
            nameElement (index, element.type);
            if (const auto knob = positionKnobNames.find (element.type); knob != positionKnobNames.end())
            {
                nameElement (index, knob->second);
                nameElement (ancestorOf (index, 1), knob->second + "Box");
            }
        }
        else if (element.type == "KnobView")
        {
            // The knob, then the composite that holds it and its label, then the knob's box.
            if (const auto knob = knobNames.find (paramId); knob != knobNames.end())
            {
                nameElement (index, knob->second);
                nameElement (ancestorOf (index, 2), knob->second + "Box");
            }
        }
        else if (element.type == "ScaleLinkSwitch")
        {
            nameElement (index, paramId);
        }
        else if (element.type == "GenericLabelView")
        {
            if (paramId == "MasterGain")
                nameElement (index, "MasterGainLabel");
            else if (const auto cell = labelCellNames.find (paramId); cell != labelCellNames.end())
                nameElement (ancestorOf (index, 1), cell->second);
        }
    }

    for (const auto& element : elements)
        if (element.name.isNotEmpty())
            rectangles[element.name] = element.bounds;

    for (const auto& ancestor : ancestors)
    {
        const auto from =
            std::find_if (elements.begin(), elements.end(), [&] (const Element& e) { return e.name == ancestor.from; });
        if (from == elements.end())
            continue;
        const auto index = ancestorOf (static_cast<int> (from - elements.begin()), ancestor.levelsUp);
        nameElement (index, ancestor.name);
        if (index != noParent)
            rectangles[ancestor.name] = elements[static_cast<size_t> (index)].bounds;
    }
}

juce::Rectangle<float> SkinLayout::operator[] (const juce::String& name) const
{
    const auto found = rectangles.find (name);
    jassert (found != rectangles.end());
    return found != rectangles.end() ? found->second : juce::Rectangle<float>();
}

} // namespace zozavodi::pictures
