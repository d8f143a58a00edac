#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace zozavodi::test
{
/** Records what the host would see of parameter edits, in order: "begin <id>", "set <id>" and
    "end <id>". Everything here runs on the message thread, so no locking. */
class ParameterEventLog : private juce::AudioProcessorListener
{
public:
    explicit ParameterEventLog (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~ParameterEventLog() override { processor.removeListener (this); }

    std::vector<std::string> events;

    void clear() { events.clear(); }

    int count (const std::string& event) const
    {
        return static_cast<int> (std::count (events.begin(), events.end(), event));
    }

    /** Every event of one kind ("begin", "set", "end"), whatever the parameter. */
    int countKind (const std::string& kind) const
    {
        return static_cast<int> (std::count_if (events.begin(),
                                                events.end(),
                                                [&kind] (const std::string& e) { return e.rfind (kind + " ", 0) == 0; }));
    }

    /** True when every set lies inside an open gesture of its parameter and every gesture closes. */
    bool everySetIsFramed() const
    {
        std::map<std::string, int> open;
        for (const auto& event : events)
        {
            const auto space = event.find (' ');
            const auto kind = event.substr (0, space);
            const auto id = event.substr (space + 1);
            if (kind == "begin")
                ++open[id];
            else if (kind == "end" && --open[id] < 0)
                return false;
            else if (kind == "set" && open[id] <= 0)
                return false;
        }
        return std::all_of (open.begin(), open.end(), [] (const auto& entry) { return entry.second == 0; });
    }

private:
    std::string idOf (int index) const
    {
        if (auto* parameter = dynamic_cast<juce::AudioProcessorParameterWithID*> (processor.getParameters()[index]))
            return parameter->getParameterID().toStdString();
        return "#" + std::to_string (index);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override
    {
        events.push_back ("set " + idOf (index));
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
    }

    juce::AudioProcessor& processor;
};
} // namespace zozavodi::test
