// dodarir-render: renders an audio file through the built plug-in, hosted as a DAW hosts it.
// `dodarir-render --help` for usage; the README shows examples.
#include "RenderCommand.h"
#include "StopSignals.h"

#include <iostream>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    juce::String error;
    const auto options = zozavodi::RenderOptions::parse (arguments, error);
    if (! options)
    {
        std::cerr << "dodarir-render: " << error << " (--help for usage)\n";
        return 2;
    }
    if (options->showHelp)
    {
        std::cout << zozavodi::RenderOptions::usage();
        return 0;
    }

    // Before anything starts: the plug-in's threads inherit this thread's signal mask.
    zozavodi::StopSignals::install();

    const juce::ScopedJuceInitialiser_GUI juce;
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();

    const auto result = zozavodi::RenderCommand::run (
        *options,
        error,
        [] (const juce::String& line) { std::cout << line << std::endl; },
        [] { return zozavodi::StopSignals::received() != 0; });
    if (result == 0)
        return 0;

    // Stopped: the render cleaned up after itself on the way out.
    if (const auto signal = zozavodi::StopSignals::received(); signal != 0)
    {
        std::cerr << "dodarir-render: " << zozavodi::StopSignals::name (signal) << ": " << error << "\n";
        return zozavodi::StopSignals::exitStatusFor (signal);
    }
    std::cerr << "dodarir-render: " << error << "\n";
    return result;
}
