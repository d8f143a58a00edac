#include "ui/ModalView.h"

#include <BinaryData.h>

namespace zozavodi
{
ModalView::ModalView (juce::ValueTree& tree, juce::OpenGLContext& context)
    : openGLContext (&context)
    , configState (tree)
    , image (juce::ImageCache::getFromMemory (BinaryData::Modal_png, BinaryData::Modal_pngSize))
{
    openGLContext->attachTo (*this);
}

ModalView::~ModalView()
{
    // The context renders into this view until it is detached; left attached it would outlive
    // the component it draws.
    if (openGLContext->getTargetComponent() == this)
        openGLContext->detach();
}

void ModalView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);
    // The whole area being painted: a partial repaint away from the origin is darkened too.
    g.setColour (juce::Colours::black.withAlpha (overlayAlpha));
    g.fillRect (g.getClipBounds());
    // Opaque again, so the picture is drawn at its own opacity.
    g.setColour (juce::Colours::black);
    g.drawImage (image, getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit, false);
}
} // namespace zozavodi
