/*
 * Maps each element type name the script can create to a factory that builds the native view
 * together with its shadow view from the editor's context. The table is built once, and
 * registration wraps each factory in a lambda holding the context by reference, so the context is
 * read each time an element is created, not at registration. Types that edit parameters fall back
 * to a plain view when the editor has no manager, while types built only from the processor, the
 * config state or nothing are always real views.
 */
#include "ui/NativeViewRegistry.h"

#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "ui/AboutBGView.h"
#include "ui/AboutTextView.h"
#include "ui/AdvancedModeSwitch.h"
#include "ui/AzimuthKnobView.h"
#include "ui/AzimuthLabelView.h"
#include "ui/BackgroundImageView.h"
#include "ui/ChannelConfigSelect.h"
#include "ui/DarkModeSwitch.h"
#include "ui/DistanceAttLinkSwitch.h"
#include "ui/DistanceAttPlotView.h"
#include "ui/DistanceAttSelectView.h"
#include "ui/ElevationKnobView.h"
#include "ui/ElevationLabelView.h"
#include "ui/GenericLabelView.h"
#include "ui/HelpButton.h"
#include "ui/KnobView.h"
#include "ui/LeftPanAreaView.h"
#include "ui/LevelMeterView.h"
#include "ui/MasterGainSliderView.h"
#include "ui/ModalView.h"
#include "ui/ProductLogo.h"
#include "ui/RadianLabelView.h"
#include "ui/RadiusKnobView.h"
#include "ui/RadiusLabelView.h"
#include "ui/ScaleLabelView.h"
#include "ui/ScaleLinkSwitch.h"
#include "ui/TranscodingQualitySlider.h"
#include "ui/scene/RightPanAreaView.h"

namespace zozavodi
{
namespace
{
    using ViewPair = blueprint::ViewManager::ViewPair;

    ViewPair withShadowView (std::unique_ptr<blueprint::View> view)
    {
        // The shadow gets the raw pointer before ownership moves into the pair; moving a
        // unique_ptr moves no object, so the pointer stays valid.
        auto shadow = std::make_unique<blueprint::ShadowView> (view.get());
        return {std::move (view), std::move (shadow)};
    }

    template <typename ViewType, typename... Args> ViewPair makeViewPair (Args&&... args)
    {
        // The arguments go straight to ViewType's constructor, e.g. makeViewPair<LevelMeterView>
        // (&c.processor, LevelMeterView::inputSide).
        return withShadowView (std::make_unique<ViewType> (std::forward<Args> (args)...));
    }

    // A plain view holds the place of a type whose native view is not there yet, so the script's
    // layout still works.
    ViewPair makeStandIn (NativeViewContext&)
    {
        return makeViewPair<blueprint::View>();
    }

    /** A view that edits parameters: the stand-in when the editor has no parameter manager. */
    template <typename ViewType, typename... Args> ViewPair makeWithManager (NativeViewContext& context, Args&&... args)
    {
        // The manager is checked at each creation and, when present, passed by reference as the
        // constructor's first argument, ahead of any extra arguments.
        if (context.apvtsManager == nullptr)
            return makeStandIn (context);
        return makeViewPair<ViewType> (*context.apvtsManager, std::forward<Args> (args)...);
    }

    ViewPair makeChannelConfigSelect (NativeViewContext& context, int direction)
    {
        if (context.apvtsManager == nullptr)
            return makeStandIn (context);
        // ChannelConfigSelect builds itself through create, taking pointers to the manager and the
        // processor plus the direction, unlike the reference the other parameter views take.
        return withShadowView (ChannelConfigSelect::create (context.apvtsManager, &context.processor, direction));
    }

} // namespace

const std::array<NativeViewType, 32>& getNativeViewTypes()
{
    // A function-local static: the 32 entries are built on the first call and shared by every
    // later one. For RadianLabelView and ScaleLabelView the four numbers are their drag,
    // fine-drag, wheel and fine-wheel sensitivities. RightPanAreaView and ModalView are both given
    // the same OpenGL context.
    static const std::array<NativeViewType, 32> types{{
        {"LeftPanAreaView", makeWithManager<LeftPanAreaView>},
        {"RightPanAreaView",
         [] (NativeViewContext& c)
         {
             // RightPanAreaView takes the manager as a pointer along with the config state and the
             // context, so its entry does the null check itself instead of using makeWithManager.
             return c.apvtsManager == nullptr ? makeStandIn (c)
                                              : makeViewPair<RightPanAreaView> (
                                                    c.apvtsManager, c.processor.getConfigState(), c.openGLContext);
         }},
        {"InputLevelMeterView",
         [] (NativeViewContext& c) { return makeViewPair<LevelMeterView> (&c.processor, LevelMeterView::inputSide); }},
        {"MasterGainSliderView", makeWithManager<MasterGainSliderView>},
        {"OutputLevelMeterView",
         [] (NativeViewContext& c) { return makeViewPair<LevelMeterView> (&c.processor, LevelMeterView::outputSide); }},
        {"BackgroundImageView",
         [] (NativeViewContext& c) { return makeViewPair<BackgroundImageView> (c.processor.getConfigState()); }},
        {"ModalView",
         [] (NativeViewContext& c) { return makeViewPair<ModalView> (c.processor.getConfigState(), c.openGLContext); }},
        {"KnobView", makeWithManager<KnobView>},
        {"InputChannelConfigSelect",
         [] (NativeViewContext& c) { return makeChannelConfigSelect (c, ChannelConfigSelect::inputDirection); }},
        {"OutputChannelConfigSelect",
         [] (NativeViewContext& c) { return makeChannelConfigSelect (c, ChannelConfigSelect::outputDirection); }},
        {"GenericLabelView",
         [] (NativeViewContext& c) { return makeWithManager<GenericLabelView> (c, 0.025f, 0.0025f, 1.2f, 0.12f); }},
        {"RadianLabelView",
         [] (NativeViewContext& c) { return makeWithManager<RadianLabelView> (c, 0.06f, 0.002f, 1.0f, 0.01f); }},
        {"AzimuthLabelView", makeWithManager<AzimuthLabelView>},
        {"ElevationLabelView", makeWithManager<ElevationLabelView>},
        {"RadiusLabelView", makeWithManager<RadiusLabelView>},
        {"AdvancedModeSwitch",
         [] (NativeViewContext& c) { return makeViewPair<AdvancedModeSwitch> (c.processor.getConfigState()); }},
        {"AboutBGView", [] (NativeViewContext&) { return makeViewPair<AboutBGView>(); }},
        {"AboutTextView", [] (NativeViewContext&) { return makeViewPair<AboutTextView>(); }},
        {"TranscodingQualitySlider", makeWithManager<TranscodingQualitySlider>},
        {"DarkModeSwitch",
         [] (NativeViewContext& c) { return makeViewPair<DarkModeSwitch> (c.processor.getConfigState()); }},
        {"AzimuthKnobView", makeWithManager<AzimuthKnobView>},
        {"ElevationKnobView", makeWithManager<ElevationKnobView>},
        {"RadiusKnobView", makeWithManager<RadiusKnobView>},
        {"DistanceGainAttPlotView",
         [] (NativeViewContext& c) { return makeWithManager<DistanceAttPlotView> (c, false); }},
        {"DistanceGainAttSelectView",
         [] (NativeViewContext& c)
         { return makeWithManager<DistanceAttSelectView> (c, juce::String (ParameterIds::distanceGainAttCurve)); }},
        {"DistanceEqGainAttPlotView",
         [] (NativeViewContext& c) { return makeWithManager<DistanceAttPlotView> (c, true); }},
        {"DistanceEqGainAttSelectView",
         [] (NativeViewContext& c)
         { return makeWithManager<DistanceAttSelectView> (c, juce::String (ParameterIds::distanceEqGainAttCurve)); }},
        {"ScaleLinkSwitch", makeWithManager<ScaleLinkSwitch>},
        // Bound to "DistanceAttLink" from construction, before any "paramId" arrives.
        {"DistanceAttLinkSwitch", makeWithManager<DistanceAttLinkSwitch>},
        {"ScaleLabelView",
         [] (NativeViewContext& c) { return makeWithManager<ScaleLabelView> (c, 0.033f, 0.0033f, 1.7f, 0.17f); }},
        {"HelpButton", [] (NativeViewContext&) { return makeViewPair<HelpButton>(); }},
        {"ProductLogo", [] (NativeViewContext&) { return makeViewPair<ProductLogo>(); }},
    }};
    // The names are string literals, so the returned entries stay valid for the program's whole
    // life.
    return types;
}

void registerNativeViewTypes (blueprint::ViewManager& viewManager, NativeViewContext& context)
{
    for (const auto& type : getNativeViewTypes())
        viewManager.registerViewType (type.name, [&context, factory = type.factory] { return factory (context); });
}
} // namespace zozavodi
