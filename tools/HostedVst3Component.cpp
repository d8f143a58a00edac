/*
 * Finds a hosted instance's VST3 component by visiting its extensions; only a VST3 visit sets the
 * pointer, so any other format yields null.
 */
#include "HostedVst3Component.h"

namespace zozavodi
{
Steinberg::Vst::IComponent* hostedVst3Component (juce::AudioPluginInstance& instance)
{
    struct Finder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override
        {
            component = static_cast<Steinberg::Vst::IComponent*> (client.getIComponentPtr());
        }
        Steinberg::Vst::IComponent* component = nullptr;
    } finder;
    instance.getExtensions (finder);
    return finder.component;
}
} // namespace zozavodi
