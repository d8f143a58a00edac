/*
 * Gives the slider picture its initial size and buffers its drawing.
 */
#include "ui/SliderImageComponent.h"

namespace zozavodi
{
SliderImageComponent::SliderImageComponent()
{
    setSize (initialWidth, initialHeight);
    setBufferedToImage (true);
}
} // namespace zozavodi
