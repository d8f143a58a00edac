#pragma once

#include <functional>
#include <juce_gui_basics/juce_gui_basics.h>

namespace zozavodi
{
/** The help icon: a press opens the quick-start page in the system's web browser. Message thread
    only. */
class HelpImageComponent : public juce::ImageComponent
{
public:
    /** Opens a page; the default one hands it to the system's default browser. */
    using UrlLauncher = std::function<void (const juce::URL&)>;

    /** The one page the icon opens; nothing from outside goes into it. */
    static juce::URL getHelpPageUrl();

    /** An empty launcher opens pages in the default browser. */
    explicit HelpImageComponent (UrlLauncher launcher = {});
    ~HelpImageComponent() override;

    /** Opens the page at once, on the press, wherever the mouse is released. */
    void mouseDown (const juce::MouseEvent& event) override;

private:
    UrlLauncher launcher;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HelpImageComponent)
};
} // namespace zozavodi
