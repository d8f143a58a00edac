#pragma once

#include "blueprint/View.h"
#include "ui/ProductLogoImageComponent.h"

namespace zozavodi
{
/** The product's logo picture, filling the view. Clicks are the script's business: it lays a
    click area over the logo. Message thread only. */
class ProductLogo : public blueprint::View
{
public:
    ProductLogo();
    ~ProductLogo() override;

    void resized() override;

    const ProductLogoImageComponent& getImageComponent() const noexcept { return image; }

private:
    ProductLogoImageComponent image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductLogo)
};
} // namespace zozavodi
