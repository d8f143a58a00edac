/*
 * Tests the graph factory against a table of channel-config pairs. For each pair it checks the
 * chain from the input node to the output node, each node's input and output widths, and the
 * number of connections on every edge. It also checks that every pair in the config table builds a
 * graph whose output is fed from the gain node alone, and runs built graphs with random input to
 * confirm finite output. Separate tests cover a refused bus layout and the width chosen when
 * chaining nodes of different sizes. A DodarirAudioProcessor supplies the parameter manager handed
 * to the factory.
 */
#include "EngineTestSupport.h"
#include "core/ChannelConfigs.h"

#include <gtest/gtest.h>

using namespace enginetest;
using zozavodi::ChannelConfigPair;
using zozavodi::GraphFactory;
using zozavodi::GraphInstance;
using Node = juce::AudioProcessorGraph::Node;

namespace
{
/** The chain as it sounds: from the input node along the connections to the output node, each
    node's input and output widths and the number of channels on each edge. */
struct ChainShape
{
    // Each pair is one node's total input and output channel count, in chain order.
    std::vector<std::pair<int, int>> nodeWidths; // nodes between the input and the output node
    // One count per hop, including the final hop into the output node. Each connection carries one
    // channel, so a count is that edge's width.
    std::vector<int> edges;
    std::vector<const juce::AudioProcessor*> nodes;
    bool reachesOutput = false;
};

// Follows connections hop by hop from `from`. It fails the test if a node feeds two different
// nodes, or links channel i to any channel other than i. It stops at a node that feeds nothing, or
// on reaching the output node, which adds an edge but no width. A null start returns an empty
// shape.
ChainShape walk (const GraphInstance& instance, const Node* from)
{
    ChainShape shape;
    auto& graph = instance.graph;

    for (auto* node = from; node != nullptr;)
    {
        const Node* next = nullptr;
        int count = 0;
        for (const auto& connection : graph.getConnections())
            if (connection.source.nodeID == node->nodeID)
            {
                auto* destination = graph.getNodeForId (connection.destination.nodeID);
                EXPECT_TRUE (next == nullptr || next == destination) << "a node feeds two nodes";
                EXPECT_EQ (connection.source.channelIndex, connection.destination.channelIndex);
                next = destination;
                ++count;
            }
        if (next == nullptr)
            break;
        shape.edges.push_back (count);
        // The instance stores processor pointers for its input and output, so the output node is
        // recognised by its processor, not its node ID.
        if (next->getProcessor() == instance.outputNode)
        {
            shape.reachesOutput = true;
            break;
        }
        shape.nodes.push_back (next->getProcessor());
        shape.nodeWidths.emplace_back (next->getProcessor()->getTotalNumInputChannels(),
                                       next->getProcessor()->getTotalNumOutputChannels());
        node = next;
    }
    return shape;
}

// Linear search that maps a processor back to its node. It returns nullptr when no node holds that
// processor.
const Node* nodeOf (const GraphInstance& instance, const juce::AudioProcessor* processor)
{
    for (auto* node : instance.graph.getNodes())
        if (node->getProcessor() == processor)
            return node;
    return nullptr;
}

/** The parameters the nodes read live in a processor of their own. */
struct FactoryFixture
{
    // Every build uses the same host's parameter manager, so nodes that read parameters find them.
    std::unique_ptr<GraphInstance> build (ChannelConfigPair pair, double rate = 48000.0, int blockSize = 256)
    {
        return factory.createGraph (host.getApvtsManager(), pair, rate, blockSize);
    }

    zozavodi::DodarirAudioProcessor host;
    GraphFactory factory;
};

// For example, {3, 4} expects widths 2→8, 8→2 and 2→2 with edges 2, 8, 2, 2. There are four edges
// for three nodes because the hop from the input node and the hop into the output node both count.
struct Row
{
    ChannelConfigPair pair;
    std::vector<std::pair<int, int>> nodeWidths; // the chain's nodes, the gain node last
    std::vector<int> edges;
};

// Every kind of chain the factory knows, with the widths on every edge.
const Row rows[] = {
    {{3, 4}, {{2, 8}, {8, 2}, {2, 2}}, {2, 8, 2, 2}}, // panner, binaural
    {{2, 4}, {{1, 8}, {8, 2}, {2, 2}}, {1, 8, 2, 2}},
    {{2, 3}, {{1, 8}, {8, 2}, {2, 2}}, {1, 8, 2, 2}}, // panner, transcoder
    {{3, 3}, {{2, 8}, {8, 2}, {2, 2}}, {2, 8, 2, 2}},
    {{2, 1}, {{1, 8}, {8, 1}, {1, 1}}, {1, 8, 1, 1}},
    {{3, 1}, {{2, 8}, {8, 1}, {1, 1}}, {2, 8, 1, 1}},
    {{3, 47}, {{2, 8}, {8, 24}, {24, 24}}, {2, 8, 24, 24}},
    {{11, 3}, {{6, 8}, {8, 2}, {2, 2}}, {6, 8, 2, 2}},
    {{3, 22}, {{2, 8}, {8, 8}}, {2, 8, 8}},            // panner alone
    {{3, 51}, {{2, 8}, {8, 4}, {4, 4}}, {2, 8, 4, 4}}, // panner, encoder
    {{2, 57}, {{1, 8}, {8, 64}, {64, 64}}, {1, 8, 64, 64}},
    {{3, 48}, {{2, 8}, {8, 4}, {4, 4}}, {2, 8, 4, 4}},
    {{51, 4}, {{4, 4}, {4, 8}, {8, 2}, {2, 2}}, {4, 4, 8, 2, 2}}, // rotator, decoder, binaural
    {{57, 4}, {{64, 64}, {64, 8}, {8, 2}, {2, 2}}, {64, 64, 8, 2, 2}},
    {{53, 3}, {{16, 16}, {16, 2}, {2, 2}}, {16, 16, 2, 2}}, // rotator, decoder
    {{52, 22}, {{9, 9}, {9, 8}, {8, 8}}, {9, 9, 8, 8}},
    {{56, 1}, {{49, 49}, {49, 1}, {1, 1}}, {49, 49, 1, 1}},
    {{51, 53}, {{4, 16}, {16, 16}}, {4, 16, 16}},       // rotator alone
    {{48, 51}, {{4, 4}, {4, 4}, {4, 4}}, {4, 4, 4, 4}}, // format converter, rotator
    {{50, 4}, {{16, 16}, {16, 16}, {16, 8}, {8, 2}, {2, 2}}, {16, 16, 16, 8, 2, 2}},
    {{49, 3}, {{9, 9}, {9, 9}, {9, 2}, {2, 2}}, {9, 9, 9, 2, 2}},
};
} // namespace

TEST (GraphFactory, BuildsTheChainEachPairNeeds)
{
    FactoryFixture f;
    for (const auto& row : rows)
    {
        auto instance = f.build (row.pair);
        ASSERT_NE (instance, nullptr) << row.pair.input << "/" << row.pair.output;
        EXPECT_EQ (instance->channelConfigs, row.pair);
        ASSERT_NE (instance->inputNode, nullptr);
        ASSERT_NE (instance->outputNode, nullptr);
        ASSERT_NE (instance->gain, nullptr);
        EXPECT_EQ (instance->graph.getTotalNumInputChannels(), zozavodi::getNumChannels (row.pair.input));
        EXPECT_EQ (instance->graph.getTotalNumOutputChannels(), zozavodi::getNumChannels (row.pair.output));

        const auto shape = walk (*instance, nodeOf (*instance, instance->inputNode));
        EXPECT_TRUE (shape.reachesOutput) << row.pair.input << "/" << row.pair.output;
        EXPECT_EQ (shape.nodeWidths, row.nodeWidths) << row.pair.input << "/" << row.pair.output;
        EXPECT_EQ (shape.edges, row.edges) << row.pair.input << "/" << row.pair.output;
        // The two extra nodes are the graph's own input and output nodes.
        EXPECT_EQ (instance->graph.getNumNodes(), static_cast<int> (row.nodeWidths.size()) + 2);
    }
}

TEST (GraphFactory, PairsWithoutAChainGiveASilentGraphWithGainAndOutput)
{
    FactoryFixture f;
    // Pairs with no chain, including the invalid -1 and 99, still give exactly three nodes. The
    // input node connects to nothing, and the gain node alone feeds the output.
    const ChannelConfigPair pairs[] = {{3, 2}, {51, 2}, {4, 3}, {1, 3}, {-1, -1}, {3, -1}, {-1, 4}, {99, 3}, {3, 99}};
    for (const auto& pair : pairs)
    {
        auto instance = f.build (pair);
        ASSERT_NE (instance, nullptr) << pair.input << "/" << pair.output;
        ASSERT_NE (instance->gain, nullptr);
        EXPECT_EQ (instance->graph.getNumNodes(), 3) << pair.input << "/" << pair.output;

        const auto fromInput = walk (*instance, nodeOf (*instance, instance->inputNode));
        EXPECT_TRUE (fromInput.edges.empty()) << pair.input << "/" << pair.output;

        const auto fromGain = walk (*instance, nodeOf (*instance, instance->gain));
        const auto outputs = instance->graph.getTotalNumOutputChannels();
        // A graph with no output channels has no edge from the gain node, so the expected list is
        // empty.
        EXPECT_EQ (fromGain.edges, outputs > 0 ? std::vector<int>{outputs} : std::vector<int>{});
    }
}

TEST (GraphFactory, EveryPairOfTheTableBuildsAWholeGraph)
{
    FactoryFixture f;
    for (const auto& [input, inputInfo] : zozavodi::channelConfigTable)
        for (const auto& [output, outputInfo] : zozavodi::channelConfigTable)
        {
            auto instance = f.build ({input, output});
            ASSERT_NE (instance, nullptr) << input << "/" << output;
            ASSERT_NE (instance->gain, nullptr);
            // Whatever reaches the output passes the gain node last; a pair without a chain may
            // leave a dead end behind the input (FuMa conversion), which feeds nothing.
            const auto shape = walk (*instance, nodeOf (*instance, instance->inputNode));
            // Only a chain that reaches the output is checked to end at the gain node. Dead-end
            // chains have no last node to check.
            if (shape.reachesOutput)
                EXPECT_EQ (shape.nodes.back(), instance->gain) << input << "/" << output;

            const auto outputs = instance->graph.getTotalNumOutputChannels();
            const auto fromGain = walk (*instance, nodeOf (*instance, instance->gain));
            EXPECT_EQ (fromGain.edges, outputs > 0 ? std::vector<int>{outputs} : std::vector<int>{})
                << input << "/" << output;
        }
}

TEST (GraphFactory, BuiltGraphsRunAndStayFinite)
{
    FactoryFixture f;
    for (const auto& row : rows)
    {
        auto instance = f.build (row.pair, 48000.0, 256);
        ASSERT_NE (instance, nullptr);
        // Target gain 1 lets the signal through, so a non-finite value anywhere in the chain would
        // reach the buffer.
        instance->gain->setTargetGain (1.0f);
        instance->graph.prepareToPlay (48000.0, 256);

        // 64 channels matches the widest node in the table. The fixed seed 7 makes every run draw
        // the same noise.
        juce::AudioBuffer<float> block (64, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        bool finite = true;
        for (int b = 0; b < 8; ++b)
        {
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < 256; ++i)
                    block.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);
            instance->graph.processBlock (block, midi);
            for (int c = 0; c < block.getNumChannels(); ++c)
                for (int i = 0; i < 256; ++i)
                    finite = finite && std::isfinite (block.getSample (c, i));
        }
        EXPECT_TRUE (finite) << row.pair.input << "/" << row.pair.output;
        instance->graph.releaseResources();
    }
}

namespace
{
// Accepts only a stereo main input with a stereo main output, so any other layout asked of it is
// refused.
class RefusingProcessor : public zozavodi::ProcessorBase
{
public:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainInputChannels() == 2 && layouts.getMainOutputChannels() == 2;
    }
};
} // namespace

TEST (GraphFactory, ARefusedLayoutAddsNoNode)
{
    juce::AudioProcessorGraph graph;
    // A refused layout returns nullptr and leaves the graph empty, so no unconfigured node is left
    // behind.
    EXPECT_EQ (GraphFactory::addProcessorWithLayout (
                   graph, std::make_unique<RefusingProcessor>(), GraphFactory::makeBusesLayout (1, 8)),
               nullptr);
    EXPECT_EQ (graph.getNumNodes(), 0);

    auto* accepted = GraphFactory::addProcessorWithLayout (
        graph, std::make_unique<RefusingProcessor>(), GraphFactory::makeBusesLayout (2, 2));
    ASSERT_NE (accepted, nullptr);
    EXPECT_EQ (graph.getNumNodes(), 1);
    EXPECT_EQ (accepted->getProcessor()->getTotalNumInputChannels(), 2);
}

TEST (GraphFactory, ConnectChainUsesTheWidthBothSidesHave)
{
    juce::AudioProcessorGraph graph;
    auto* a = GraphFactory::addProcessorWithLayout (
        graph, std::make_unique<zozavodi::GainProcessor>(), GraphFactory::makeBusesLayout (2, 8));
    auto* b = GraphFactory::addProcessorWithLayout (
        graph, std::make_unique<zozavodi::GainProcessor>(), GraphFactory::makeBusesLayout (4, 1));
    auto* c = GraphFactory::addProcessorWithLayout (
        graph, std::make_unique<zozavodi::GainProcessor>(), GraphFactory::makeBusesLayout (2, 2));
    ASSERT_TRUE (GraphFactory::connectChain (graph, {a, b, c}));
    // a has 8 outputs and b 4 inputs, so 4 channels connect. b has 1 output and c 2 inputs, so 1
    // connects: each hop uses the smaller side's width.
    EXPECT_EQ (graph.getConnections().size(), 5u); // 4 from a to b, 1 from b to c
}
