/*
 * Opens the fixed help page through a replaceable launcher the moment the icon is pressed.
 */
#include "ui/HelpImageComponent.h"

namespace zozavodi
{
juce::URL HelpImageComponent::getHelpPageUrl()
{
    return juce::URL ("https://www.zozavodi.com/docs/Dodarir/getting-started/quickstart");
}

HelpImageComponent::HelpImageComponent (UrlLauncher urlLauncher)
    : juce::ImageComponent (juce::String())
    , launcher (std::move (urlLauncher))
{
    // An empty launcher is replaced here, so mouseDown can always call it.
    if (! launcher)
        launcher = [] (const juce::URL& url) { url.launchInDefaultBrowser(); };
}

HelpImageComponent::~HelpImageComponent() = default;

void HelpImageComponent::mouseDown (const juce::MouseEvent&)
{
    launcher (getHelpPageUrl());
}
} // namespace zozavodi
