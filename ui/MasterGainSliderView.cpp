/*
 * Wraps the master-gain slider in a script view and sizes it to fill the view.
 */
#include "ui/MasterGainSliderView.h"

namespace zozavodi
{
MasterGainSliderView::MasterGainSliderView (ApvtsManager& manager)
    : slider (manager)
{
    addAndMakeVisible (slider);
}

void MasterGainSliderView::resized()
{
    slider.setBounds (getLocalBounds());
    blueprint::View::resized();
}
} // namespace zozavodi
