#include "ui/EditorSizeManager.h"

#include "core/ConfigStateIds.h"

#include <algorithm>
#include <cmath>

namespace zozavodi
{
namespace
{
    std::optional<juce::Rectangle<int>> userAreaOfDisplayHolding (juce::Rectangle<int> screenBounds)
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (screenBounds, false))
            return display->userArea;
        return std::nullopt;
    }
} // namespace

std::optional<float> EditorSizeManager::usableScale (float hostScale) noexcept
{
    if (! (std::isfinite (hostScale) && hostScale > 0.0f))
        return std::nullopt;
    return juce::jlimit (minimumScale, maximumScale, hostScale);
}

EditorSizeManager::EditorSizeManager (juce::AudioProcessorEditor* editorToSize,
                                      juce::ValueTree& configStateTree,
                                      float initialScale,
                                      float widening,
                                      UserAreaLookup lookup)
    : editor (editorToSize)
    , configTree (configStateTree)
    , wideningFactor (widening)
    , userAreaLookup (lookup ? std::move (lookup) : UserAreaLookup (userAreaOfDisplayHolding))
{
    jassert (editor != nullptr);
    jassert (std::isfinite (wideningFactor) && wideningFactor > 0.0f);
    setScale (initialScale);
}

EditorSizeManager::~EditorSizeManager()
{
    configTree.removeListener (this);
}

void EditorSizeManager::setScale (float newScale) noexcept
{
    // The scale divides the display area; a host that sends nonsense must not zero or flip it.
    if (const auto usable = usableScale (newScale))
        scale = *usable;
}

bool EditorSizeManager::isAdvancedInTree() const
{
    return static_cast<bool> (configTree.getProperty (ConfigStateIds::isAdvanced));
}

juce::Rectangle<int> EditorSizeManager::getUsableArea (juce::Rectangle<int> screenBounds) const
{
    const auto userArea = userAreaLookup (screenBounds);

    // A headless host knows no display: nothing bounds the window but its minimum size.
    if (! userArea.has_value())
        return {screenBounds.getX(), screenBounds.getY(), unboundedAreaSize, unboundedAreaSize};

    // The display is in screen pixels; the limits are in the editor's own, unscaled pixels.
    return (userArea->toFloat() / scale).getSmallestIntegerContainer();
}

void EditorSizeManager::setAspectRatio (bool advanced)
{
    if (auto* constrainer = editor->getConstrainer())
        constrainer->setFixedAspectRatio (static_cast<double> (advanced ? advancedAspectRatio : normalAspectRatio));
}

void EditorSizeManager::updateResizeLimits (juce::Rectangle<int> screenBounds)
{
    if (editor == nullptr)
        return;

    const auto area = getUsableArea (screenBounds);
    const auto advanced = isAdvancedInTree();

    const auto maxWidth = area.getWidth();
    const auto maxHeight = area.getHeight() - std::min (area.getHeight(), maximumHeightMargin);
    const auto minWidth = std::min (maxWidth, advanced ? advancedMinimumWidth : normalMinimumWidth);
    const auto minHeight = std::min (maxHeight, advanced ? advancedMinimumHeight : normalMinimumHeight);

    editor->setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setAspectRatio (advanced);
}

void EditorSizeManager::resizeForAdvancedMode()
{
    if (editor == nullptr)
        return;

    const auto screenBounds = editor->getScreenBounds();
    const auto area = getUsableArea (screenBounds);

    // The editor's own width, not its width on screen: under a host scale the two differ, and the
    // result is set in the editor's pixels.
    const auto currentWidth = static_cast<float> (editor->getWidth());
    const auto widenedWidth = std::ceil (currentWidth * wideningFactor);
    auto width = static_cast<int> (widenedWidth);
    auto height = static_cast<int> (std::ceil (widenedWidth / advancedAspectRatio));

    if (width > area.getWidth())
    {
        width = area.getWidth();
        height = static_cast<int> (std::floor (static_cast<float> (width) / advancedAspectRatio));
    }

    if (height > area.getHeight())
    {
        height = area.getHeight() - widenedHeightMargin;
        width = static_cast<int> (std::floor (static_cast<float> (height) * advancedAspectRatio));
    }

    updateResizeLimits (screenBounds);
    editor->setSize (width, height);
    sizedForAdvanced = true;
}

void EditorSizeManager::resizeForNormalMode()
{
    const auto narrowedWidth = static_cast<float> (editor->getWidth()) / wideningFactor;
    updateResizeLimits (editor->getScreenBounds());
    editor->setSize (static_cast<int> (narrowedWidth), static_cast<int> (narrowedWidth / normalAspectRatio));
    sizedForAdvanced = false;
}

void EditorSizeManager::applyMode (bool advanced)
{
    if (editor == nullptr)
        return;

    setAspectRatio (advanced);

    // Widening or narrowing a window already sized for the mode would compound: a restore that
    // keeps the mode keeps the size, and only the limits follow.
    if (advanced == sizedForAdvanced)
        updateResizeLimits (editor->getScreenBounds());
    else if (advanced)
        resizeForAdvancedMode();
    else
        resizeForNormalMode();
}

void EditorSizeManager::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree != configTree || property != ConfigStateIds::isAdvanced)
        return;

    applyMode (static_cast<bool> (tree.getProperty (property)));
}

void EditorSizeManager::valueTreeRedirected (juce::ValueTree& tree)
{
    valueTreePropertyChanged (tree, ConfigStateIds::isAdvanced);
}
} // namespace zozavodi
