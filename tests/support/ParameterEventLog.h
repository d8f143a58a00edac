#pragma once

#include <algorithm>
#include <iterator>
#include <juce_audio_processors/juce_audio_processors.h>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zozavodi::test
{
/** Records what the host would see of parameter edits while it lives, in order: as text ("begin
    <id>", "set <id>" and "end <id>") and as entries with the parameter's index and the normalised
    value set. Everything here runs on the message thread, so no locking. */
class ParameterEventLog : private juce::AudioProcessorListener
{
public:
    enum class Kind
    {
        begin,
        set,
        end
    };

    struct Entry
    {
        Kind kind;
        int index;
        float value; // 0 for the ends of a gesture

        bool operator== (const Entry& other) const
        {
            return kind == other.kind && index == other.index && value == other.value;
        }

        friend void PrintTo (const Entry& e, std::ostream* os)
        {
            static const char* names[]{"begin", "set", "end"};
            *os << names[static_cast<int> (e.kind)] << "(" << e.index << ", " << e.value << ")";
        }
    };

    explicit ParameterEventLog (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch)
    {
        processor.addListener (this);
    }

    ~ParameterEventLog() override { processor.removeListener (this); }

    std::vector<std::string> events;
    std::vector<Entry> entries;

    void clear()
    {
        events.clear();
        entries.clear();
    }

    /** The value changes only, without the gestures around them. */
    std::vector<Entry> sets() const
    {
        std::vector<Entry> result;
        std::copy_if (entries.begin(),
                      entries.end(),
                      std::back_inserter (result),
                      [] (const Entry& e) { return e.kind == Kind::set; });
        return result;
    }

    /** The values set on one parameter, in order. */
    std::vector<float> valuesOf (int index) const
    {
        std::vector<float> values;
        for (const auto& e : entries)
            if (e.kind == Kind::set && e.index == index)
                values.push_back (e.value);
        return values;
    }

    /** Every parameter whose value was set. */
    std::set<int> changedIndices() const
    {
        std::set<int> indices;
        for (const auto& e : entries)
            if (e.kind == Kind::set)
                indices.insert (e.index);
        return indices;
    }

    int count (const std::string& event) const
    {
        return static_cast<int> (std::count (events.begin(), events.end(), event));
    }

    /** Every event of one kind ("begin", "set", "end"), whatever the parameter. */
    int countKind (const std::string& kind) const
    {
        return static_cast<int> (std::count_if (
            events.begin(), events.end(), [&kind] (const std::string& e) { return e.rfind (kind + " ", 0) == 0; }));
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

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.push_back ("set " + idOf (index));
        entries.push_back ({Kind::set, index, value});
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.push_back ("begin " + idOf (index));
        entries.push_back ({Kind::begin, index, 0.0f});
    }

    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.push_back ("end " + idOf (index));
        entries.push_back ({Kind::end, index, 0.0f});
    }

    juce::AudioProcessor& processor;
};
} // namespace zozavodi::test
