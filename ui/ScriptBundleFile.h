#pragma once

#include <juce_core/juce_core.h>

namespace zozavodi
{
/** The script bundle written to a new file in a folder and read back through the same descriptor,
    for the script root, which evaluates a file. The file is created exclusively (never an existing
    one, and never through a link, so nobody can plant it in our place) and is readable by its owner
    only; what is read back is what gets evaluated, so the file cannot be swapped between the check
    and the use. It is named "temp_", a random number in hexadecimal, "." and the suffix, and is
    deleted with this object. */
class ScriptBundleFile
{
public:
    ScriptBundleFile (const juce::File& folder,
                      const juce::String& suffix,
                      const char* data,
                      size_t size,
                      juce::Random& random = juce::Random::getSystemRandom());
    ~ScriptBundleFile();

    /** Does not exist when no file could be created. */
    const juce::File& getFile() const noexcept { return file; }
    /** What the file holds, read back; empty when writing or reading failed. */
    const juce::String& getText() const noexcept { return text; }
    bool isReady() const { return file.existsAsFile() && text.isNotEmpty(); }

private:
    juce::File file;
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE (ScriptBundleFile)
};
} // namespace zozavodi
