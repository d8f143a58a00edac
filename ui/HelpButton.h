#pragma once

#include "blueprint/View.h"
#include "ui/HelpImageComponent.h"

namespace zozavodi
{
/** The help icon, filling the view; a press on it opens the quick-start page. The view hears the
    icon's clicks too, so the script's mouse callbacks on this element still fire. Message thread
    only. */
class HelpButton : public blueprint::View
{
public:
    /** An empty launcher opens the page in the default browser. */
    explicit HelpButton (HelpImageComponent::UrlLauncher launcher = {});
    ~HelpButton() override;

    void resized() override;

    const HelpImageComponent& getImageComponent() const noexcept { return image; }

private:
    HelpImageComponent image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpButton)
};
} // namespace zozavodi
