/*
 * Defaulted constructor and destructor of the logo's image component.
 */
#include "ui/ProductLogoImageComponent.h"

namespace zozavodi
{
ProductLogoImageComponent::ProductLogoImageComponent() = default;
ProductLogoImageComponent::~ProductLogoImageComponent() = default;
} // namespace zozavodi
