// libFuzzer target: feeds arbitrary bytes to the processor's state restore, the way a host hands
// back a saved (possibly damaged) block, and lets the message thread run the deferred restore.
// ./scripts/fuzz builds it with clang 14 in a build of its own and runs it with the dictionary
// and the seeds here (see the README); ./scripts/test runs it for a short while.

#include "core/ApvtsManager.h"
#include "plugin/DodarirAudioProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct Harness
{
    Harness()
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        processor = std::make_unique<zozavodi::DodarirAudioProcessor>();
    }

    void runPendingMessages()
    {
        bool done = false;
        juce::MessageManager::callAsync ([&done] { done = true; });
        while (! done)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }

    void checkParametersAreSane()
    {
        for (auto* parameter : processor->getParameters())
        {
            const auto value = parameter->getValue();
            if (! std::isfinite (value) || value < 0.0f || value > 1.0f)
                std::abort();
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<zozavodi::DodarirAudioProcessor> processor;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static Harness harness;
    harness.processor->setStateInformation (data, static_cast<int> (size));
    harness.runPendingMessages();
    harness.checkParametersAreSane();

    // Whatever was restored must save again.
    juce::MemoryBlock saved;
    harness.processor->getStateInformation (saved);
    if (juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize())) == nullptr)
        std::abort();
    return 0;
}
