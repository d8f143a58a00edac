// dodarir-render: renders an audio file through the built plug-in, hosted as a DAW hosts it.
// `dodarir-render --help` for usage; the README shows examples.
#include "RenderCommand.h"
#include "StopSignals.h"

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <juce_events/juce_events.h>
#include <unistd.h>

namespace
{
// A closed standard stream (`>&-`) would hand its number to the next file opened, the output's
// temporary file among them, and the lines meant for it would land in the render.
void keepStandardStreamsOpen()
{
    for (const auto descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (::fcntl (descriptor, F_GETFD) < 0)
            ::open ("/dev/null", descriptor == STDIN_FILENO ? O_RDONLY : O_WRONLY);
}
} // namespace

int main (int argc, char** argv)
{
    keepStandardStreamsOpen();
    // A reader that goes away (`| head -n 1`) only loses the lines still to come: writes to it
    // fail and the streams drop them, and the render completes.
    std::signal (SIGPIPE, SIG_IGN);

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
