// libFuzzer target: feeds arbitrary bytes to the VST3 component's setState, the way a host hands
// back a saved (possibly damaged) component state: our block and the framework wrapper's trailer
// behind it, both read by the wrapper compiled in here as in the bundle. The oracle is linear:
// what the component then saves must read back, restore into a second instance and save there
// byte for byte the same, and save the same bytes again.
// ./scripts/fuzz builds it with clang 14 in a build of its own and runs it with the dictionary
// and the seeds here (see the README); ./scripts/test runs it for a short while.

#include "core/ConfigStateIds.h"
#include "core/PluginStateSerializer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <juce_audio_processors/juce_audio_processors.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

extern "C" Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();

namespace
{
using Steinberg::IPtr;
using Steinberg::MemoryStream;
using Steinberg::Vst::IComponent;

/** A component of the wrapper, made by its factory as a host makes one. */
IPtr<IComponent> createComponent()
{
    IPtr<Steinberg::IPluginFactory> factory (GetPluginFactory(), false);
    for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        Steinberg::PClassInfo info{};
        if (factory->getClassInfo (i, &info) != Steinberg::kResultOk ||
            std::strcmp (info.category, kVstAudioEffectClass) != 0)
            continue;

        IComponent* component = nullptr;
        if (factory->createInstance (info.cid, IComponent::iid, reinterpret_cast<void**> (&component)) !=
                Steinberg::kResultOk ||
            component == nullptr)
            break;
        IPtr<IComponent> owned (component, false);
        if (owned->initialize (nullptr) != Steinberg::kResultOk)
            break;
        return owned;
    }
    std::abort();
}

/** What the component saves. */
juce::MemoryBlock getState (IComponent& component)
{
    IPtr<MemoryStream> stream (new MemoryStream(), false);
    if (component.getState (stream) != Steinberg::kResultOk)
        std::abort();
    return {stream->getData(), static_cast<std::size_t> (stream->getSize())};
}

void setState (IComponent& component, const void* data, std::size_t size)
{
    IPtr<MemoryStream> stream (new MemoryStream (const_cast<void*> (data), static_cast<Steinberg::TSize> (size)),
                               false);
    component.setState (stream);
}

/** Our block at the start of a saved state reads back, every parameter value finite. */
void checkSavedBlockReads (const juce::MemoryBlock& saved)
{
    const auto stored = zozavodi::PluginStateSerializer::read (
        saved.getData(), static_cast<int> (saved.getSize()), zozavodi::ConfigStateIds::type, "Parameters");
    if (! stored.has_value() || ! stored->processorState.isValid())
        std::abort();
    for (const auto& entry : stored->processorState)
        if (! std::isfinite (static_cast<double> (entry["value"])))
            std::abort();
}

struct Harness
{
    ~Harness()
    {
        // The components go before the framework they were made by.
        restored = nullptr;
        component = nullptr;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    IPtr<IComponent> component = createComponent();
    IPtr<IComponent> restored = createComponent();
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    setState (*harness.component, data, size);

    // Whatever the component holds now, accepted or kept from before, it wrote itself: it restores
    // into another instance whole, and saving is repeatable.
    const auto saved = getState (*harness.component);
    checkSavedBlockReads (saved);
    setState (*harness.restored, saved.getData(), saved.getSize());
    if (getState (*harness.restored) != saved || getState (*harness.component) != saved)
        std::abort();
    return 0;
}
