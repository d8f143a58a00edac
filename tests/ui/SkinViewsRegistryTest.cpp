/*
 * Builds eight of the registry's native view types through their factories, once with a context
 * that holds the processor's parameter manager and once with none. Each factory must return its
 * own class, with a shadow view attached to that view. Every case pins the type's index in the
 * registry and its name, so a reordering fails here. The ModalView case also checks that building
 * it points the shared OpenGL context at the new view.
 */
#include "plugin/DodarirAudioProcessor.h"
#include "ui/AboutBGView.h"
#include "ui/AboutTextView.h"
#include "ui/AdvancedModeSwitch.h"
#include "ui/BackgroundImageView.h"
#include "ui/DarkModeSwitch.h"
#include "ui/HelpButton.h"
#include "ui/ModalView.h"
#include "ui/NativeViewRegistry.h"
#include "ui/ProductLogo.h"

#include <functional>
#include <gtest/gtest.h>

using namespace zozavodi;

namespace
{
// True when the view is of the given class or derives from it.
template <typename ViewType> bool isA (blueprint::View* view)
{
    return dynamic_cast<ViewType*> (view) != nullptr;
}
} // namespace

TEST (NativeViewRegistry, SkinLogoAboutHelpAndModeTypesBuildTheirViewsWithOrWithoutAManager)
{
    DodarirAudioProcessor processor;
    juce::OpenGLContext openGLContext;
    NativeViewContext withManager{processor.getApvtsManager(), processor, openGLContext};
    // None of these edits a parameter, so an editor without a manager still gets them.
    NativeViewContext withoutManager{nullptr, processor, openGLContext};

    const std::tuple<size_t, const char*, std::function<bool (blueprint::View*)>> cases[]{
        {5, "BackgroundImageView", isA<BackgroundImageView>},
        {6, "ModalView", isA<ModalView>},
        {15, "AdvancedModeSwitch", isA<AdvancedModeSwitch>},
        {16, "AboutBGView", isA<AboutBGView>},
        {17, "AboutTextView", isA<AboutTextView>},
        {19, "DarkModeSwitch", isA<DarkModeSwitch>},
        {30, "HelpButton", isA<HelpButton>},
        {31, "ProductLogo", isA<ProductLogo>},
    };
    for (const auto& [index, name, isOfItsClass] : cases)
    {
        const auto& type = getNativeViewTypes()[index];
        ASSERT_STREQ (type.name, name);
        for (auto* context : {&withManager, &withoutManager})
        {
            // Each built pair lives for only one pass of the inner loop, so the ModalView from the
            // pass with a manager is gone before the pass without one builds a fresh one.
            auto built = type.factory (*context);
            EXPECT_TRUE (isOfItsClass (built.first.get())) << name;
            EXPECT_EQ (built.second->getAttachedView(), built.first.get()) << name;
            if (index == 6)
                EXPECT_EQ (openGLContext.getTargetComponent(), built.first.get())
                    << "the modal view takes the editor's context";
        }
    }
    // Once every built view has gone out of scope, the context must be left with no target
    // component.
    EXPECT_EQ (openGLContext.getTargetComponent(), nullptr);

    // The mode views work on the processor's own tree.
    auto pair = getNativeViewTypes()[19].factory (withManager);
    // The dynamic_cast to a reference throws std::bad_cast if index 19 builds any other class.
    auto& darkSwitch = dynamic_cast<DarkModeSwitch&> (*pair.first);
    darkSwitch.setBounds (0, 0, 20, 20);
    // Once sized to 20 by 20, the switch's click area must cover all of it.
    EXPECT_EQ (darkSwitch.getClickArea().getBounds(), darkSwitch.getLocalBounds());
}
