#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <mutex>

namespace zozavodi
{
/** The XML text of the user-interface state tree, kept for saving. Hosts save from threads of
    their own, while the tree is read and written on the message thread only; the message thread
    refreshes the text on every change and redirect, and a save copies it under a short lock that
    the audio thread never takes. */
class ConfigStateSnapshot : private juce::ValueTree::Listener
{
public:
    /** Message thread. Listens to this very tree object, so a replaced tree still reaches us. */
    explicit ConfigStateSnapshot (juce::ValueTree& tree);
    ~ConfigStateSnapshot() override;

    /** Any thread but the audio thread. */
    juce::String getXmlText() const;

private:
    void refresh();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { refresh(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { refresh(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { refresh(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { refresh(); }
    void valueTreeRedirected (juce::ValueTree&) override { refresh(); }

    juce::ValueTree& tree;
    mutable std::mutex lock;
    juce::String xmlText;

    JUCE_DECLARE_NON_COPYABLE (ConfigStateSnapshot)
};
} // namespace zozavodi
