#pragma once

#include "blueprint/ViewManager.h"
#include "core/IEditorProcessor.h"

#include <array>
#include <functional>
#include <juce_opengl/juce_opengl.h>

namespace zozavodi
{
class ApvtsManager;

/** The editor's members that the native views are built with. The factories read them when they
    run, each time the script creates an element. */
struct NativeViewContext
{
    ApvtsManager* apvtsManager = nullptr; // nullptr only in an editor built without one
    IEditorProcessor& processor;
    juce::OpenGLContext& openGLContext;
};

/** One element type of the script user interface and how its native view is built. */
struct NativeViewType
{
    const char* name;
    std::function<blueprint::ViewManager::ViewPair (NativeViewContext&)> factory;
};

/** The 32 element types the script may create, in the order they are registered. The script
    bundle spells these names; changing one breaks every element of that type. */
const std::array<NativeViewType, 32>& getNativeViewTypes();

/** Registers every type of the table with the root; the context must outlive the root's views.
    Message thread. */
void registerNativeViewTypes (blueprint::ViewManager& viewManager, NativeViewContext& context);
} // namespace zozavodi
