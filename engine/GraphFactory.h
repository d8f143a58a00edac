#pragma once

#include "engine/IGraphFactory.h"
#include "engine/ProcessorBase.h"

#include <memory>
#include <vector>

namespace zozavodi
{
/** Builds the graph for a pair of configurations: input node, the chain the pair needs, the gain
    node and the output node. Pairs without a chain get a graph that outputs silence. */
class GraphFactory : public IGraphFactory
{
public:
    using Graph = juce::AudioProcessorGraph;
    using Node = juce::AudioProcessorGraph::Node;
    using BusesLayout = juce::AudioProcessor::BusesLayout;

    /** Message thread. Null, with an assertion and a log line, when a node refuses its layout or a
        connection cannot be made: a half-built chain would sound wrong rather than silent. */
    std::unique_ptr<GraphInstance> createGraph (ApvtsManager* apvtsManager,
                                                ChannelConfigPair channelConfigs,
                                                double sampleRate,
                                                int blockSize) override;

    /** Enables the processor's buses, sets the layout and adds it to the graph. Null, and the
        processor deleted, if the processor refuses the layout. */
    static Node*
    addProcessorWithLayout (Graph& graph, std::unique_ptr<ProcessorBase> processor, const BusesLayout& layout);
    /** One main input bus and one main output bus of canonical sets of these widths. */
    static BusesLayout makeBusesLayout (int inputCount, int outputCount);
    static BusesLayout makeBusesLayout (const juce::AudioChannelSet& input, const juce::AudioChannelSet& output);
    /** Channel i of source to channel i of destination, for i below count; false if one fails. */
    static bool connectChannels (Graph& graph, const Node& source, const Node& destination, int count);
    /** Connects each node to the next with as many channels as both sides have; false if one fails. */
    static bool connectChain (Graph& graph, const std::vector<Node*>& nodes);
};
} // namespace zozavodi
