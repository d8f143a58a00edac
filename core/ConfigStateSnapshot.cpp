#include "core/ConfigStateSnapshot.h"

#include "core/PluginStateSerializer.h"

namespace zozavodi
{
ConfigStateSnapshot::ConfigStateSnapshot (juce::ValueTree& treeToWatch)
    : tree (treeToWatch)
{
    tree.addListener (this);
    refresh();
}

ConfigStateSnapshot::~ConfigStateSnapshot()
{
    tree.removeListener (this);
}

juce::String ConfigStateSnapshot::getXmlText() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return xmlText;
}

void ConfigStateSnapshot::refresh()
{
    // Build the text outside the lock, so a concurrent save waits only for the swap.
    auto text = PluginStateSerializer::toXmlText (tree);
    const std::lock_guard<std::mutex> guard (lock);
    xmlText = std::move (text);
}
} // namespace zozavodi
