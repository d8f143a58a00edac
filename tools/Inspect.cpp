// dodarir-inspect BUNDLE.vst3: loads the bundle through the framework's VST3 hosting, as a DAW
// does, and prints its identity, buses and parameters.
#include "HostParameterView.h"

#include <iostream>
#include <juce_audio_processors/juce_audio_processors.h>

int main (int argc, char** argv)
{
    // Exactly one argument, the bundle path, is accepted; a usage error exits with 2, and a
    // failure to load exits with 1.
    if (argc != 2)
    {
        std::cerr << "usage: dodarir-inspect BUNDLE.vst3\n";
        return 2;
    }

    // Keeps the framework's GUI runtime alive for all of main, before any plug-in is scanned or
    // created.
    const juce::ScopedJuceInitialiser_GUI juce;
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, argv[1]);
    if (types.isEmpty())
    {
        std::cerr << "Could not load a VST3 plug-in from " << argv[1] << "\n";
        return 1;
    }

    // A bundle may hold several plug-in types; only the first is reported and instantiated.
    const auto& description = *types.getFirst();
    std::cout << "Plug-in:  " << description.name << "\n"
              << "Vendor:   " << description.manufacturerName << "\n"
              << "Version:  " << description.version << "\n"
              << "Category: " << description.category << "\n";

    juce::String error;
    // The instance is created at 48 kHz with 512-sample blocks; on failure the format writes its
    // reason into error.
    auto instance = format.createInstanceFromDescription (description, 48000.0, 512, error);
    if (instance == nullptr)
    {
        std::cerr << "Could not create an instance: " << error << "\n";
        return 1;
    }

    std::cout << "Buses:    " << instance->getMainBusNumInputChannels() << " in, "
              << instance->getMainBusNumOutputChannels() << " out; latency " << instance->getLatencySamples()
              << " samples\n"
              << "Parameters (" << instance->getParameters().size() << "):\n";

    // Each line shows the string id when the host's number matches a known one, else that number,
    // then the name and the current value text.
    for (const auto* parameter : instance->getParameters())
        std::cout << "  " << zozavodi::describeParameter (*parameter) << "\n";
    return 0;
}
