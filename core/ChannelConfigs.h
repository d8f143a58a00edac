#pragma once

#include "core/Position3D.h"

#include <juce_core/juce_core.h>
#include <set>
#include <unordered_map>
#include <vector>

namespace zozavodi
{
/** A row of the channel-configuration table: loudspeaker keys in channel order and the display name. */
struct ChannelConfigInfo
{
    std::vector<int> speakerIds;
    juce::String name;
};

/** A row of the loudspeaker table. */
struct SpeakerInfo
{
    Position3D position;
    juce::String name;
    int isLfe = 0;
};

/** Well-known channel-configuration ids. */
namespace ChannelConfigId
{
    constexpr int invalid = -1;
    constexpr int monoOutput = 1;
    constexpr int monoInput = 2;
    constexpr int stereo = 3;
    constexpr int binaural = 4;
    constexpr int cube = 22;
    constexpr int lastLoudspeakerLayout = 47;
    constexpr int firstFuMa = 48;
    constexpr int lastFuMa = 50;
    constexpr int firstAmbisonic = 51;
    constexpr int lastAmbisonic = 57;
} // namespace ChannelConfigId

/** Built during static initialisation and only read afterwards: safe from any thread. */
extern const std::unordered_map<int, ChannelConfigInfo>& channelConfigTable;
extern const std::unordered_map<int, SpeakerInfo>& speakerTable;
/** The same two tables, also safe while other translation units are being initialised (tables
    built at load, such as the decoding matrices, cannot rely on the references above being bound). */
const std::unordered_map<int, ChannelConfigInfo>& getChannelConfigTable();
const std::unordered_map<int, SpeakerInfo>& getSpeakerTable();

/** Ambisonic ids give (order + 1)^2; any other id its key count. Throws std::out_of_range for an unknown id. */
int getNumChannels (int id);
/** 1 to 7 for the ambisonic ids (FuMa included), else -1. */
int getAmbisonicOrder (int id);
bool isAmbisonic (int id);
bool isFuMa (int id);
/** Throws std::out_of_range for an unknown id. */
const juce::String& getChannelConfigName (int id);
/** io 0 = input, 1 = output; "Mono" depends on the direction. -1 when no row bears the name. */
int getChannelConfigFromName (const juce::String& name, int io);
/** Positions in channel order; empty for ambisonic ids and -1. Throws std::out_of_range for an unknown id. */
std::vector<Position3D> getSpeakerPositions (int id);

std::set<int> getSupportedInputChannelConfigs();
std::set<int> getSupportedOutputChannelConfigs();
std::set<int> getSupportedChannelConfigs (int io);
/** Position of id within the supported set of io (ascending); -1 if absent. */
int getChannelConfigIndex (int id, int io);
/** Every id but -1 with at most n channels. */
std::set<int> getChannelConfigsWithMaxChannels (int n);
bool isChannelCountAvailable (int n);

/** Uses the framework's fast sine and cosine: the stored loudspeaker positions depend on them. */
Position3D sphericalToCartesian (double radius, double azimuth, double elevation);
} // namespace zozavodi
