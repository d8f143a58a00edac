/*
 * Turns the render tool's command-line arguments into a RenderOptions in one pass, each option
 * that takes a value consuming the argument after it. Numbers are read whole by NumberText and
 * checked against the ranges the header declares. --set and --automate values are split into text
 * parts and their ids kept in a set so that a repeat is refused. After the loop, rules that span
 * options are checked unless help was asked for, and usage() holds the matching help text.
 */
#include "RenderOptions.h"

#include "core/NumberText.h"

#include <cmath>
#include <set>

namespace zozavodi
{
namespace
{
    // Splits "ID<separator>REST" at the first separator; both sides must be non-empty.
    bool splitAt (const juce::String& text, juce::juce_wchar separator, juce::String& left, juce::String& right)
    {
        const auto at = text.indexOfChar (separator);
        // -1 (no separator) and 0 (separator first) both fall under at <= 0, and a separator as
        // the last character leaves nothing on the right.
        if (at <= 0 || at == text.length() - 1)
            return false;
        left = text.substring (0, at).trim();
        right = text.substring (at + 1).trim();
        // Sides are checked after trimming, so "Gain = " passes the position test ('=' at 5 of 7)
        // but fails here with an empty right side.
        return left.isNotEmpty() && right.isNotEmpty();
    }
} // namespace

std::optional<RenderOptions> RenderOptions::parse (const juce::StringArray& arguments, juce::String& error)
{
    RenderOptions options;
    std::set<juce::String> givenIds;

    // Lets each refusal set the message and return nothing in a single statement.
    const auto fail = [&error] (const juce::String& message) -> std::optional<RenderOptions>
    {
        error = message;
        return std::nullopt;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& option = arguments[i];

        // Help does not end parsing: "--help --bogus" still fails on the unknown option.
        if (option == "--help" || option == "-h")
        {
            options.showHelp = true;
            continue;
        }

        const bool takesValue = option == "--in" || option == "--out" || option == "--plugin" || option == "--set" ||
                                option == "--automate" || option == "--sample-rate" || option == "--block-size" ||
                                option == "--seconds";
        if (! takesValue)
            return fail ("unknown option \"" + option + "\"");
        // Checked before the value is taken, so an option given last with no value is refused
        // rather than reading past the end.
        if (i + 1 >= arguments.size())
            return fail (option + " needs a value");

        // The value is taken as it stands, even if it looks like an option: "--out --in" makes
        // "--in" the output path.
        const auto value = arguments[++i];

        if (option == "--in")
            options.inputPath = value;
        else if (option == "--out")
            options.outputPath = value;
        else if (option == "--plugin")
            options.pluginPath = value;
        else if (option == "--sample-rate")
        {
            // The WAV header holds whole hertz: a fraction would be rendered at one rate and
            // played at another.
            const auto rate = NumberText::readWhole (value);
            // The floor test refuses fractions that readWhole accepts, e.g. "44100,5" read as
            // 44100.5.
            if (! rate || *rate < minSampleRate || *rate > maxSampleRate || std::floor (*rate) != *rate)
                return fail ("--sample-rate \"" + value + "\" is not a whole number of hertz from 8000 to 768000");
            options.sampleRate = *rate;
        }
        else if (option == "--block-size")
        {
            const auto size = NumberText::readWhole (value);
            if (! size || *size < 1.0 || *size > 65536.0 || std::floor (*size) != *size)
                return fail ("--block-size \"" + value + "\" is not a whole number of samples from 1 to 65536");
            options.blockSize = static_cast<int> (*size);
        }
        else if (option == "--seconds")
        {
            const auto seconds = NumberText::readWhole (value);
            // Unlike rate and block size, a fraction is allowed here, so "0,5" gives half a
            // second.
            if (! seconds || *seconds <= 0.0 || *seconds > maxSeconds)
                return fail ("--seconds \"" + value + "\" is not a length from 0 to 3600 seconds");
            options.seconds = *seconds;
        }
        else
        {
            // Declared outside both branches so that the duplicate check below sees the id from
            // either one.
            juce::String id, rest;
            if (option == "--set")
            {
                if (! splitAt (value, '=', id, rest))
                    return fail ("--set \"" + value + "\" is not ID=VALUE");
                options.settings.push_back ({id, rest});
            }
            else
            {
                juce::String equalsPart, from, to;
                // "Gain=0:1" gives id Gain, from 0, to 1. "Gain=0:1:2" splits at the first colon
                // into from "0" and to "1:2", which the third test refuses.
                if (! splitAt (value, '=', id, equalsPart) || ! splitAt (equalsPart, ':', from, to) ||
                    to.containsChar (':'))
                    return fail ("--automate \"" + value + "\" is not ID=FROM:TO");
                options.ramps.push_back ({id, from, to});
            }

            // A parameter both set and automated, or set twice, has no one meaning.
            if (! givenIds.insert (id).second)
                return fail ("parameter \"" + id + "\" is given more than once");
        }
    }

    // Returned before the required-option checks, so "--help" on its own succeeds.
    if (options.showHelp)
        return options;
    if (options.outputPath.isEmpty())
        return fail ("--out FILE is required");
    // Such a name can only be a folder; the file's own name would be taken for it.
    const auto lastName = options.outputPath.fromLastOccurrenceOf ("/", false, false);
    if (lastName.isEmpty() || lastName == "." || lastName == "..")
        return fail ("--out \"" + options.outputPath + "\" names a folder; give the name of the file to write");
    // seconds stays 0 unless --seconds was given, so only an explicit length alongside --in is
    // refused.
    if (options.inputPath.isNotEmpty() && options.seconds > 0.0)
        return fail ("--seconds sets the length of the built-in signal; the length of --in is the file's");

    return options;
}

juce::String RenderOptions::usage()
{
    // The limits and defaults quoted here mirror the constants in RenderOptions.h and the checks
    // in parse().
    return "usage: dodarir-render --out FILE [--in FILE | --seconds S] [--set ID=VALUE]... [--automate ID=FROM:TO]...\n"
           "                      [--sample-rate HZ] [--block-size N] [--plugin BUNDLE.vst3]\n"
           "\n"
           "Hosts the plug-in as a DAW does and renders FILE (32-bit float WAV), as long as the input\n"
           "(at most 3600 s). FILE must be new or a writable regular file, and not the input under any\n"
           "name; it is replaced only once the render is complete. SIGINT, SIGTERM or SIGHUP stops the\n"
           "render and leaves FILE as it was (exit status 128 + the signal's number).\n"
           "  --in FILE          mono or stereo audio file; without it, a built-in mono voice-like\n"
           "                     signal of --seconds (default 8) is used\n"
           "  --set ID=VALUE     a parameter by its id, in its own units (angles in radians, where the\n"
           "                     plug-in shows degrees) or by a choice name, e.g.\n"
           "                     --set OutputChannelConfig=Stereo --set Panner3D_X=-1.5\n"
           "  --automate ID=FROM:TO\n"
           "                     moves a parameter linearly from FROM at the first sample to TO at the\n"
           "                     last, set before every block as a host's automation lane does\n"
           "  --sample-rate HZ   whole hertz; default: the input's rate, or 48000\n"
           "  --block-size N     default: 512\n"
           "  --plugin BUNDLE    default: the bundle in build/, else ~/.vst3/Dodarir Zuza.vst3\n"
           "Numbers are decimal, with a point or a comma before the fraction (1.5 or 1,5), as the\n"
           "plug-in reads typed values.\n"
           "The plug-in's input has the input's channels; the output file has 1 channel for output\n"
           "\"Mono\", else 2.\n";
}
} // namespace zozavodi
