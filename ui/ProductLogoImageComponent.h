#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The picture inside the product logo view; it has nothing of its own, and its type names it in
    a component tree. Message thread only. */
class ProductLogoImageComponent : public juce::ImageComponent
{
public:
    ProductLogoImageComponent();
    ~ProductLogoImageComponent() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductLogoImageComponent)
};
} // namespace zozavodi
