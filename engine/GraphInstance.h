#pragma once

#include "engine/ChannelConfigPair.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zozavodi
{
class AmbisonicDecoder;
class AmbisonicEncoder;
class AmbisonicSceneRotator;
class AmbisonicTranscoder;
class BinauralProcessor;
class FormatConverter;
class GainProcessor;
class Panner3D;

/** One built processing graph. The graph owns every node; the pointers below only name the nodes
    of the chain that was built, and stay null for a node the chain does not contain. */
struct GraphInstance
{
    using IOProcessor = juce::AudioProcessorGraph::AudioGraphIOProcessor;

    juce::AudioProcessorGraph graph;
    ChannelConfigPair channelConfigs{-1, -1};

    IOProcessor* inputNode = nullptr;
    AmbisonicDecoder* decoder = nullptr;
    AmbisonicEncoder* encoder = nullptr;
    AmbisonicTranscoder* transcoder = nullptr;
    AmbisonicSceneRotator* rotator = nullptr;
    FormatConverter* formatConverter = nullptr;
    GainProcessor* gain = nullptr;
    Panner3D* panner = nullptr;
    BinauralProcessor* binaural = nullptr;
    IOProcessor* outputNode = nullptr;
};
} // namespace zozavodi
