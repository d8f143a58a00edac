/*
 * Builds a processing graph for a pair of input and output channel configurations. It adds the
 * framework's input and output nodes and a gain node wired to the output. Between the input and
 * the gain node it adds a chain of panner, encoder, transcoder, rotator, decoder or binaural
 * nodes, chosen by whether the input is a loudspeaker or ambisonic configuration and by the
 * output. Each processor gets its bus layout before it joins the graph. A refused layout or
 * connection aborts the whole build, which logs and returns null. FuMa input first passes through
 * a format converter, which then stands as the start of ambisonic chains.
 */
#include "engine/GraphFactory.h"

#include "core/ChannelConfigs.h"
#include "engine/AmbisonicChannelSets.h"
#include "engine/AmbisonicDecoder.h"
#include "engine/AmbisonicEncoder.h"
#include "engine/AmbisonicSceneRotator.h"
#include "engine/AmbisonicTranscoder.h"
#include "engine/BinauralProcessor.h"
#include "engine/FormatConverter.h"
#include "engine/GainProcessor.h"
#include "engine/Panner3D.h"

namespace zozavodi
{
namespace
{
    using Node = GraphFactory::Node;
    using BusesLayout = GraphFactory::BusesLayout;
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

    // Width of the intermediate cube layout: the panner writes it, the binaural renderer reads it,
    // and the binaural ambisonic branch decodes to it through ChannelConfigId::cube.
    constexpr int cubeChannels = 8;

    /** Ids outside the table have no channels rather than throwing out of a timer callback. */
    int channelCountOf (int configId)
    {
        // A zero width then gives that side zero channels in setPlayConfigDetails and makes
        // connectChannels loop zero times.
        return channelConfigTable.count (configId) != 0 ? getNumChannels (configId) : 0;
    }

    juce::AudioChannelSet discrete (int count)
    {
        return juce::AudioChannelSet::discreteChannels (count);
    }

    // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. It is
    // stored in the instance's slot only when the node was added, so a refused layout leaves the
    // slot null.
    template <typename Processor>
    Node* addNamedNode (GraphInstance& instance,
                        Processor*& slot,
                        std::unique_ptr<Processor> processor,
                        const BusesLayout& layout)
    {
        auto* raw = processor.get();
        auto* node = GraphFactory::addProcessorWithLayout (instance.graph, std::move (processor), layout);
        if (node != nullptr)
            slot = raw;
        return node;
    }

    //==========================================================================
    // Where each node's processor is created, one function per node. Each returns null when the
    // processor refuses its layout.

    Node* addPanner (GraphInstance& instance, ApvtsManager* apvtsManager, const BusesLayout& layout)
    {
        return addNamedNode (instance, instance.panner, std::make_unique<Panner3D> (apvtsManager), layout);
    }

    Node* addBinauralRenderer (GraphInstance& instance, const BusesLayout& layout)
    {
        return addNamedNode (instance, instance.binaural, std::make_unique<BinauralProcessor>(), layout);
    }

    Node* addEncoder (GraphInstance& instance, const BusesLayout& layout)
    {
        return addNamedNode (instance, instance.encoder, std::make_unique<AmbisonicEncoder>(), layout);
    }

    Node*
    addTranscoder (GraphInstance& instance, ApvtsManager* apvtsManager, int outputConfig, const BusesLayout& layout)
    {
        return addNamedNode (
            instance, instance.transcoder, std::make_unique<AmbisonicTranscoder> (apvtsManager, outputConfig), layout);
    }

    /** The rotator takes its orders from the pair being built, which is the pair the parameters name
        whenever the updater builds. */
    Node* addRotator (GraphInstance& instance,
                      ApvtsManager* apvtsManager,
                      ChannelConfigPair configs,
                      const BusesLayout& layout)
    {
        return addNamedNode (instance,
                             instance.rotator,
                             std::make_unique<AmbisonicSceneRotator> (apvtsManager, configs.input, configs.output),
                             layout);
    }

    /** Matrix set 0 (computed) for first-order input, 1 (stored) for higher orders. */
    Node* addDecoder (
        GraphInstance& instance, ApvtsManager* apvtsManager, int outputConfig, int order, const BusesLayout& layout)
    {
        // order != 1 selects the stored matrix set for orders above one. setOrder runs before
        // addNamedNode, so the order is set before the layout is tried.
        auto decoder = std::make_unique<AmbisonicDecoder> (apvtsManager, outputConfig, order != 1);
        decoder->setOrder (order);
        return addNamedNode (instance, instance.decoder, std::move (decoder), layout);
    }

    /** Converts FuMa input to ACN order before anything else sees it. */
    Node* addFormatConverter (GraphInstance& instance, const BusesLayout& layout)
    {
        auto converter = std::make_unique<FormatConverter>();
        converter->setMode (FormatConverter::fumaToAcnSn3d);
        return addNamedNode (instance, instance.formatConverter, std::move (converter), layout);
    }

    //==========================================================================
    struct Chain
    {
        GraphInstance& instance;
        ApvtsManager* apvtsManager;
        // Panner chains always start here, even for FuMa input; only the ambisonic chains start
        // from start.
        Node* input;
        Node* start; // the input node, or the format converter after it
        // Already wired to the output node; every chain ends on it.
        Node* gain;
        ChannelConfigPair configs;
        int nIn;
        int nOut;
    };

    // Any null means an add refused its layout, and nothing is connected. Nodes already added stay
    // in the graph, but createGraph then drops the whole instance.
    bool connect (Chain& chain, std::vector<Node*> nodes)
    {
        for (const auto* node : nodes)
            if (node == nullptr)
                return false;
        return GraphFactory::connectChain (chain.instance.graph, nodes);
    }

    // The panner maps the input width to the 8 cube channels; e.g. stereo input gives a 2-in,
    // 8-out layout.
    Node* addPannerFor (Chain& chain)
    {
        return addPanner (chain.instance,
                          chain.apvtsManager,
                          GraphFactory::makeBusesLayout (discrete (chain.nIn), discrete (cubeChannels)));
    }

    // Loudspeaker input to binaural output: input, panner (nIn to 8), binaural renderer (8 to
    // stereo), gain.
    bool addPannerBinauralChain (Chain& chain)
    {
        auto* panner = addPannerFor (chain);
        auto* binaural = addBinauralRenderer (
            chain.instance, GraphFactory::makeBusesLayout (discrete (cubeChannels), juce::AudioChannelSet::stereo()));
        return connect (chain, {chain.input, panner, binaural, chain.gain});
    }

    // Loudspeaker input to ambisonic output: the encoder takes the 8 cube channels to the output
    // configuration's channel set.
    bool addPannerEncoderChain (Chain& chain)
    {
        auto* panner = addPannerFor (chain);
        auto* encoder = addEncoder (
            chain.instance,
            GraphFactory::makeBusesLayout (discrete (cubeChannels), channelSetForConfig (chain.configs.output)));
        return connect (chain, {chain.input, panner, encoder, chain.gain});
    }

    // Loudspeaker input to any other handled output: the transcoder, built with the output id,
    // maps the 8 cube channels to nOut discrete channels.
    bool addPannerTranscoderChain (Chain& chain)
    {
        auto* panner = addPannerFor (chain);
        auto* transcoder =
            addTranscoder (chain.instance,
                           chain.apvtsManager,
                           chain.configs.output,
                           GraphFactory::makeBusesLayout (discrete (cubeChannels), discrete (chain.nOut)));
        return connect (chain, {chain.input, panner, transcoder, chain.gain});
    }

    // Ambisonic input to loudspeakers. The rotator turns the input's channel set into the plain
    // ambisonic set of the same order, and the decoder renders that order to nOut channels.
    // Starting at chain.start lets FuMa input pass through the converter first.
    bool addRotatorDecoderChain (Chain& chain)
    {
        const auto order = getAmbisonicOrder (chain.configs.input);
        auto* rotator = addRotator (
            chain.instance,
            chain.apvtsManager,
            chain.configs,
            GraphFactory::makeBusesLayout (channelSetForConfig (chain.configs.input), ambisonicChannelSet (order)));
        auto* decoder = addDecoder (chain.instance,
                                    chain.apvtsManager,
                                    chain.configs.output,
                                    order,
                                    GraphFactory::makeBusesLayout (ambisonicChannelSet (order), discrete (chain.nOut)));
        return connect (chain, {chain.start, rotator, decoder, chain.gain});
    }

    // Ambisonic input to binaural: decodes to the 8-channel cube, then reuses the same binaural
    // renderer layout as the loudspeaker path.
    bool addRotatorBinauralChain (Chain& chain)
    {
        const auto order = getAmbisonicOrder (chain.configs.input);
        auto* rotator = addRotator (
            chain.instance,
            chain.apvtsManager,
            chain.configs,
            GraphFactory::makeBusesLayout (channelSetForConfig (chain.configs.input), ambisonicChannelSet (order)));
        auto* decoder =
            addDecoder (chain.instance,
                        chain.apvtsManager,
                        ChannelConfigId::cube,
                        order,
                        GraphFactory::makeBusesLayout (ambisonicChannelSet (order), discrete (cubeChannels)));
        auto* binaural = addBinauralRenderer (
            chain.instance, GraphFactory::makeBusesLayout (discrete (cubeChannels), juce::AudioChannelSet::stereo()));
        return connect (chain, {chain.start, rotator, decoder, binaural, chain.gain});
    }

    // Ids below 5 other than monoInput and stereo are not loudspeaker input and fall through to
    // the ambisonic check.
    bool isLoudspeakerInput (int id)
    {
        return id == ChannelConfigId::monoInput || id == ChannelConfigId::stereo ||
               (id >= 5 && id <= ChannelConfigId::lastLoudspeakerLayout);
    }

    /** The chain from the start node to the gain node that the pair needs; true when none is needed. */
    bool addChain (Chain& chain)
    {
        const auto [in, out] = chain.configs;
        // Returning true builds no chain: the gain node keeps no input, so the graph outputs
        // silence.
        if (out < ChannelConfigId::monoOutput || out > ChannelConfigId::lastAmbisonic ||
            out == ChannelConfigId::monoInput)
            return true;

        if (isLoudspeakerInput (in))
        {
            // The cube is the panner's own output, so the panner connects straight to the gain
            // node.
            if (out == ChannelConfigId::cube)
                return connect (chain, {chain.input, addPannerFor (chain), chain.gain});
            if (out == ChannelConfigId::binaural)
                return addPannerBinauralChain (chain);
            // Checked after cube and binaural, so those two ids never reach the encoder or
            // transcoder branches.
            if (isAmbisonic (out))
                return addPannerEncoderChain (chain);
            return addPannerTranscoderChain (chain);
        }

        if (isAmbisonic (in))
        {
            if (isAmbisonic (out))
            {
                // Ambisonic to ambisonic needs only the rotator, whose layout runs from the
                // input's channel set to the output's.
                auto* rotator =
                    addRotator (chain.instance,
                                chain.apvtsManager,
                                chain.configs,
                                GraphFactory::makeBusesLayout (channelSetForConfig (in), channelSetForConfig (out)));
                return connect (chain, {chain.start, rotator, chain.gain});
            }
            if (out == ChannelConfigId::binaural)
                return addRotatorBinauralChain (chain);
            return addRotatorDecoderChain (chain);
        }

        // Inputs that are neither loudspeaker nor ambisonic also get no chain and a silent graph.
        return true;
    }

    void reportUnbuildable (ChannelConfigPair configs)
    {
        // Logs the pair as numeric ids. jassertfalse stops debug builds only; the caller returns
        // null.
        juce::Logger::writeToLog ("Dodarir Zuza: no processing graph for input configuration " +
                                  juce::String (configs.input) + " and output configuration " +
                                  juce::String (configs.output) + ": a node refused its layout or connection");
        jassertfalse;
    }
} // namespace

//==============================================================================
std::unique_ptr<GraphInstance> GraphFactory::createGraph (ApvtsManager* apvtsManager,
                                                          ChannelConfigPair channelConfigs,
                                                          double sampleRate,
                                                          int blockSize)
{
    auto instance = std::make_unique<GraphInstance>();
    // Stored so the built pair can later be compared with the pair the parameters name.
    instance->channelConfigs = channelConfigs;

    const auto nIn = channelCountOf (channelConfigs.input);
    const auto nOut = channelCountOf (channelConfigs.output);

    // Buses first: enabling after would re-enable a bus that a zero-channel configuration disabled.
    auto& graph = instance->graph;
    graph.enableAllBuses();
    graph.setPlayConfigDetails (nIn, nOut, sampleRate, blockSize);

    // The framework's input and output nodes take their widths from the graph.
    auto* inputNode = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioInputNode)).get();
    auto* outputNode = graph.addNode (std::make_unique<IOProcessor> (IOProcessor::audioOutputNode)).get();
    // nOut wide on both sides. It is wired to the output before any chain exists, so pairs without
    // a chain still leave a complete graph.
    auto* gainNode =
        addNamedNode (*instance, instance->gain, std::make_unique<GainProcessor>(), makeBusesLayout (nOut, nOut));

    // addNode and addNamedNode return null on failure; all three nodes must exist before anything
    // is connected.
    auto built = inputNode != nullptr && outputNode != nullptr && gainNode != nullptr;
    if (built)
    {
        // Both nodes were created from IOProcessor just above, which is what these casts rely on.
        instance->inputNode = static_cast<IOProcessor*> (inputNode->getProcessor());
        instance->outputNode = static_cast<IOProcessor*> (outputNode->getProcessor());
        built = connectChannels (graph, *gainNode, *outputNode, nOut);
    }

    if (built)
    {
        // start begins as the input node; FuMa input replaces it with the converter.
        Chain chain{*instance, apvtsManager, inputNode, inputNode, gainNode, channelConfigs, nIn, nOut};
        if (isFuMa (channelConfigs.input))
        {
            // The converter is nIn wide on both sides and is fed channel for channel from the
            // input node.
            chain.start = addFormatConverter (*instance, makeBusesLayout (nIn, nIn));
            built = chain.start != nullptr && connectChannels (graph, *inputNode, *chain.start, nIn);
        }
        // A failed converter skips addChain through the short-circuit.
        built = built && addChain (chain);
    }

    // Returning null destroys the instance together with every node already added to its graph.
    if (! built)
    {
        reportUnbuildable (channelConfigs);
        return nullptr;
    }
    return instance;
}

GraphFactory::Node*
GraphFactory::addProcessorWithLayout (Graph& graph, std::unique_ptr<ProcessorBase> processor, const BusesLayout& layout)
{
    // Buses are enabled first, then the layout is tried. On refusal the processor is destroyed
    // with its unique_ptr on return.
    processor->enableAllBuses();
    if (! processor->setBusesLayout (layout))
        return nullptr;
    return graph.addNode (std::move (processor)).get();
}

GraphFactory::BusesLayout GraphFactory::makeBusesLayout (int inputCount, int outputCount)
{
    // canonicalChannelSet gives the framework's default set for each width, e.g. stereo for 2.
    return makeBusesLayout (juce::AudioChannelSet::canonicalChannelSet (inputCount),
                            juce::AudioChannelSet::canonicalChannelSet (outputCount));
}

GraphFactory::BusesLayout GraphFactory::makeBusesLayout (const juce::AudioChannelSet& input,
                                                         const juce::AudioChannelSet& output)
{
    BusesLayout layout;
    layout.inputBuses.add (input);
    layout.outputBuses.add (output);
    return layout;
}

bool GraphFactory::connectChannels (Graph& graph, const Node& source, const Node& destination, int count)
{
    // Stops at the first refused connection; earlier connections stay. A count of 0 connects
    // nothing and returns true.
    for (int channel = 0; channel < count; ++channel)
        if (! graph.addConnection ({{source.nodeID, channel}, {destination.nodeID, channel}}))
            return false;
    return true;
}

bool GraphFactory::connectChain (Graph& graph, const std::vector<Node*>& nodes)
{
    // Each link uses the smaller of the sender's outputs and the receiver's inputs, e.g. 8 outputs
    // into 2 inputs connect channels 0 and 1 only. A list of fewer than two nodes connects nothing
    // and returns true.
    for (size_t i = 1; i < nodes.size(); ++i)
    {
        const auto count = juce::jmin (nodes[i]->getProcessor()->getTotalNumInputChannels(),
                                       nodes[i - 1]->getProcessor()->getTotalNumOutputChannels());
        if (! connectChannels (graph, *nodes[i - 1], *nodes[i], count))
            return false;
    }
    return true;
}
} // namespace zozavodi
