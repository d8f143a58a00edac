// dodarir-editor-idle: what the editor costs while nobody touches it. A host opens the plug-in's
// editor in a window and leaves it alone; the whole process's CPU time over the measured span and
// the frames that its OpenGL view shows are printed beside the target. ./scripts/bench runs it on
// software OpenGL, under a virtual display when there is none.
#include "HostXErrorHandler.h"
#include "RenderHost.h"
#include "SwapCounter.h"
#include "core/NumberText.h"

#include <cstdlib>
#include <iostream>
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>
#include <sys/resource.h>

namespace
{
constexpr double targetCpuPercent = 30.0;

struct Options
{
    double seconds = 10.0;
    double settleSeconds = 3.0;
    juce::String pluginPath;
};

const char* const usageText = "usage: dodarir-editor-idle [--seconds S] [--settle S] [--plugin BUNDLE]\n"
                              "  --seconds S   measured span, 1 to 600 (default 10)\n"
                              "  --settle S    wait after opening before measuring, 0 to 60 (default 3)\n"
                              "  --plugin B    the bundle (default: the one built, else ~/.vst3)\n";

// Every option takes the argument after it as its value. A last argument with nothing after it
// ends parsing: if it is --help or -h the error stays empty, which main reads as a request for the
// usage text and exit status 0. A number outside its range, or one that NumberText::readWhole does
// not give, falls through to the same rejection as an unknown option.
std::optional<Options> parse (const juce::StringArray& arguments, juce::String& error)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];
        if (i + 1 >= arguments.size())
        {
            error = option == "--help" || option == "-h" ? juce::String()
                                                         : "missing value or unknown option \"" + option + "\"";
            return std::nullopt;
        }
        const auto& value = arguments[++i];
        const auto number = zozavodi::NumberText::readWhole (value);
        if (option == "--seconds" && number && *number >= 1.0 && *number <= 600.0)
            options.seconds = *number;
        else if (option == "--settle" && number && *number >= 0.0 && *number <= 60.0)
            options.settleSeconds = *number;
        else if (option == "--plugin")
            options.pluginPath = value;
        else
        {
            error = "bad option or value: " + option + " " + value;
            return std::nullopt;
        }
    }
    return options;
}

/** CPU time of every thread of the process so far. */
double processCpuSeconds()
{
    // RUSAGE_SELF covers every thread of the process, so the figure can pass one core: two busy
    // threads over 10 s give about 20 s.
    rusage usage{};
    getrusage (RUSAGE_SELF, &usage);
    const auto seconds = [] (const timeval& t)
    { return static_cast<double> (t.tv_sec) + 1.0e-6 * static_cast<double> (t.tv_usec); };
    return seconds (usage.ru_utime) + seconds (usage.ru_stime);
}

double wallSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() * 1.0e-3;
}

void runMessageLoopFor (double seconds)
{
    // The span is rounded to whole milliseconds, so 0.1 gives a 100 ms dispatch loop.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (juce::roundToInt (seconds * 1000.0));
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));
    juce::String error;
    const auto options = parse (arguments, error);
    if (! options)
    {
        // The help path prints only the usage and returns 0. A real error prints the reason and
        // then the usage, and returns 2.
        std::cerr << (error.isEmpty() ? juce::String() : "dodarir-editor-idle: " + error + "\n") << usageText;
        return error.isEmpty() ? 0 : 2;
    }
    // The display is checked before the framework's GUI is set up, so a missing display gives this
    // message and exit status 1.
    if (std::getenv ("DISPLAY") == nullptr)
    {
        std::cerr << "dodarir-editor-idle: no display; run it under xvfb-run\n";
        return 1;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    // The editor, its window and the dispatch loop all need this thread to be the message thread
    // before any of them is made.
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    zozavodi::installHostXErrorHandler();

    const auto bundle =
        options->pluginPath.isNotEmpty() ? options->pluginPath : zozavodi::RenderHost::defaultBundlePath();
    auto host = zozavodi::RenderHost::load (bundle, 48000.0, 512, error);
    if (host == nullptr)
    {
        std::cerr << "dodarir-editor-idle: " << error << "\n";
        return 1;
    }
    host->prepare (48000.0, 512);

    std::unique_ptr<juce::AudioProcessorEditor> editor (host->getInstance().createEditorIfNeeded());
    if (editor == nullptr)
    {
        std::cerr << "dodarir-editor-idle: the plug-in gives no editor\n";
        return 1;
    }
    juce::DocumentWindow window ("Dodarir Zuza", juce::Colours::black, juce::DocumentWindow::closeButton);
    // Not owning the editor lets the unique_ptr destroy it after the window has let go of it, in
    // the order shown at the end of main.
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);

    // The settle span runs before the counters are read, so the work of opening and the first
    // frames stay out of the measurement.
    runMessageLoopFor (options->settleSeconds);
    const auto cpuBefore = processCpuSeconds();
    const auto swapsBefore = zozavodi::SwapCounter::getNumSwaps();
    const auto wallBefore = wallSeconds();
    runMessageLoopFor (options->seconds);
    const auto wall = wallSeconds() - wallBefore;
    // Process CPU time is divided by wall time: 2.5 s of CPU over 10 s gives 25 %, which meets the
    // 30 % target.
    const auto cpuPercent = 100.0 * (processCpuSeconds() - cpuBefore) / wall;
    // Swap counts are taken around the same span as the CPU time, so 600 swaps over 10 s gives 60
    // frames per second.
    const auto framesPerSecond = static_cast<double> (zozavodi::SwapCounter::getNumSwaps() - swapsBefore) / wall;

    // An empty renderer name means no OpenGL context drew, and the output says "none drew" in its
    // place.
    const auto renderer = zozavodi::SwapCounter::getRenderer();
    std::cout << "Editor open and untouched in a host, " << juce::String (wall, 1) << " s measured after "
              << juce::String (options->settleSeconds, 1)
              << " s (OpenGL renderer: " << (renderer.empty() ? std::string ("none drew") : renderer) << ")\n"
              << "  host process CPU  " << juce::String (cpuPercent, 1).paddedLeft (' ', 6)
              << " % of one core   target: at most " << juce::String (targetCpuPercent, 0) << " %   "
              << (cpuPercent <= targetCpuPercent ? "met" : "MISSED") << "\n"
              << "  3-D view          " << juce::String (framesPerSecond, 1).paddedLeft (' ', 6)
              << " frames per second\n";

    // The framework's X11 embedding answers the window's last resize with posted calls to itself:
    // they run while the editor still exists.
    window.clearContentComponent();
    runMessageLoopFor (0.1);
    // The editor is destroyed only after the window has dropped it as content and the posted calls
    // have run.
    editor.reset();
    return 0;
}
