#pragma once

#include "blueprint/View.h"

#include <juce_opengl/juce_opengl.h>

namespace zozavodi
{
/** A darkened overlay with a dialog picture. It renders through the editor's OpenGL context,
    which it takes from the view that had it (the 3-D view) while it exists and does not give
    back. Message thread only. */
class ModalView : public blueprint::View
{
public:
    static constexpr float overlayAlpha = 0.8f;

    /** The tree and the context belong to the processor and the editor and outlive the view. */
    ModalView (juce::ValueTree& configState, juce::OpenGLContext& openGLContext);
    /** Detaches the context if it is still attached to this view; a view that has since taken
        it keeps it. */
    ~ModalView() override;

    void paint (juce::Graphics& g) override;

private:
    juce::OpenGLContext* openGLContext;
    [[maybe_unused]] juce::ValueTree& configState;
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalView)
};
} // namespace zozavodi
