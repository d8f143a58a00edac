/*
 * Builds the static speaker and channel-layout tables and answers queries over them. speakers()
 * turns each speaker row's angles into a position on the unit sphere, and configs() lists each
 * layout as an ordered list of speaker keys. The free functions derive channel counts, names,
 * speaker positions and ambisonic orders from these two tables. Ambisonic layouts carry no speaker
 * keys; their channel count comes from the order instead. Lookups by id use unordered_map::at, so
 * an id missing from a table throws std::out_of_range.
 */
#include "core/ChannelConfigs.h"

#include "core/AngleUnits.h"

#include <cmath>
#include <initializer_list>
#include <juce_dsp/juce_dsp.h>

namespace zozavodi
{
namespace
{
    // Function-local statics, so that tables built at load in other translation units
    // (decoding matrices, for instance) can rely on these being ready.
    const std::unordered_map<int, SpeakerInfo>& speakers()
    {
        static const std::unordered_map<int, SpeakerInfo> table = []
        {
            // asin(1/sqrt(3)) in degrees, about 35.26, is the elevation of a cube's corners seen
            // from its centre; the 8ch Cube speaker rows use it.
            const double c = AngleUnits::radiansToDegrees (std::asin (1.0 / std::sqrt (3.0)));

            struct Row
            {
                int key;
                const char* name;
                double azimuthDegrees;
                double elevationDegrees;
                // Rows marked atOrigin skip the angle conversion and take a default-constructed
                // Position3D. Key 10 is such a centre and backs one Mono config, while key 2 is
                // the front centre at 0 degrees.
                bool atOrigin;
                int isLfe;
            };

            // Rows need not follow key order. Several keys share a name with different angles (L
            // at -30, -45 and -72 degrees, for instance), so each layout can pick the placement it
            // needs.
            const Row rows[] = {
                {0, "L", -30, 0, false, 0},      {1, "R", 30, 0, false, 0},       {2, "C", 0, 0, false, 0},
                {3, "B", 180, 0, false, 0},      {4, "Ls", -110, 0, false, 0},    {5, "Rs", 110, 0, false, 0},
                {6, "Ls", -135, 0, false, 0},    {7, "Rs", 135, 0, false, 0},     {8, "SL", -90, 0, false, 0},
                {9, "SR", 90, 0, false, 0},      {10, "C", 0, 0, true, 0},        {11, "LC", -15, 0, false, 0},
                {12, "RC", 15, 0, false, 0},     {13, "L", -45, 0, false, 0},     {14, "R", 45, 0, false, 0},
                {15, "L", -72, 0, false, 0},     {16, "R", 72, 0, false, 0},      {17, "Ls", -144, 0, false, 0},
                {18, "Rs", 144, 0, false, 0},    {19, "L", -30, 0, false, 0},     {20, "R", 30, 0, false, 0},
                {21, "SL", -90, 0, false, 0},    {22, "SR", 90, 0, false, 0},     {23, "Ls", -150, 0, false, 0},
                {24, "Rs", 150, 0, false, 0},    {25, "Lw", -55, 0, false, 0},    {26, "Rw", 55, 0, false, 0},
                {27, "BFL", -45, -c, false, 0},  {28, "BFR", 45, -c, false, 0},   {29, "BRL", -135, -c, false, 0},
                {30, "BRR", 135, -c, false, 0},  {31, "TFL", -45, c, false, 0},   {32, "TFR", 45, c, false, 0},
                {33, "TRL", -135, c, false, 0},  {34, "TRR", 135, c, false, 0},   {41, "TFL", -30, 35, false, 0},
                {42, "TFR", 30, 35, false, 0},   {43, "TBL", -110, 35, false, 0}, {44, "TBR", 110, 35, false, 0},
                {45, "TFC", 0, 35, false, 0},    {46, "TSL", -90, 40, false, 0},  {47, "TSR", 90, 40, false, 0},
                {39, "Top", 0, 90, false, 0},    {40, "TFC", 0, 40, false, 0},    {48, "Ls", -150, 0, false, 0},
                {49, "Rs", 150, 0, false, 0},    {50, "LC", -22.5, 0, false, 0},  {51, "RC", 22.5, 0, false, 0},
                {35, "TFL", -45, 40, false, 0},  {36, "TFR", 45, 40, false, 0},   {37, "TBL", -135, 40, false, 0},
                {38, "TBR", 135, 40, false, 0},  {52, "TB", 180, 40, false, 0},   {53, "BFC", 0, -30, false, 0},
                {54, "BFL", -45, -30, false, 0}, {55, "BFR", 45, -30, false, 0},  {56, "LFE", 0, 0, true, 1},
                {57, "LFE", 0, 0, true, 1},
            };

            std::unordered_map<int, SpeakerInfo> result;
            for (const auto& row : rows)
            {
                const auto position = row.atOrigin
                                          ? Position3D{}
                                          : sphericalToCartesian (1.0,
                                                                  AngleUnits::degreesToRadians (row.azimuthDegrees),
                                                                  AngleUnits::degreesToRadians (row.elevationDegrees));
                result.emplace (row.key, SpeakerInfo{position, row.name, row.isLfe});
            }
            return result;
        }();
        return table;
    }

    // Joins the groups in the order given, so group order becomes channel order; for example,
    // keys({F5, {3}}) gives 0, 1, 2, 4, 5, 3.
    std::vector<int> keys (std::initializer_list<std::initializer_list<int>> groups)
    {
        std::vector<int> result;
        for (const auto& group : groups)
            result.insert (result.end(), group.begin(), group.end());
        return result;
    }

    const std::unordered_map<int, ChannelConfigInfo>& configs()
    {
        static const std::unordered_map<int, ChannelConfigInfo> table = []
        {
            // F5 and F6 differ only by the LFE key 56 in fourth place, and S7 and S8 differ the
            // same way. T4 and H6 are four- and six-speaker height layers that are appended after
            // a bed.
            const std::initializer_list<int> F5{0, 1, 2, 4, 5};
            const std::initializer_list<int> F6{0, 1, 2, 56, 4, 5};
            const std::initializer_list<int> S7{0, 1, 2, 8, 9, 6, 7};
            const std::initializer_list<int> S8{0, 1, 2, 56, 8, 9, 6, 7};
            const std::initializer_list<int> T4{35, 36, 37, 38};
            const std::initializer_list<int> H6{35, 36, 46, 47, 37, 38};

            // Each pair's first value is the config id used by the functions below, and the order
            // of its key list is the layout's channel order. Ids 1 and 2 are both named Mono, and
            // ambisonic rows have empty key lists.
            const std::pair<int, ChannelConfigInfo> rows[] = {
                {-1, {{}, "Invalid"}},
                {2, {{10}, "Mono"}},
                {1, {{2}, "Mono"}},
                {3, {{0, 1}, "Stereo"}},
                {5, {{0, 2, 1}, "LCR"}},
                {4, {{0, 1}, "Binaural(ZUD)"}},
                {6, {{0, 1, 3}, "LRS"}},
                {7, {{0, 1, 2, 3}, "LRCS"}},
                {8, {{13, 14, 6, 7}, "Quad"}},
                {9, {keys ({F5}), "5.0ch"}},
                {10, {{15, 2, 16, 17, 18}, "Pentagonal"}},
                {11, {keys ({F6}), "5.1ch"}},
                {12, {keys ({F5, {3}}), "6.0ch"}},
                {13, {{0, 1, 4, 5, 8, 9}, "6.0ch(Music)"}},
                {14, {{19, 20, 21, 22, 23, 24}, "Hexagonal"}},
                {15, {keys ({F6, {3}}), "6.1ch"}},
                {16, {{0, 1, 56, 4, 5, 8, 9}, "6.1ch(Music)"}},
                {17, {keys ({S7}), "7.0ch"}},
                {18, {keys ({F5, {11, 12}}), "7.0ch(SDDS)"}},
                {19, {keys ({S8}), "7.1ch"}},
                {20, {keys ({F6, {11, 12}}), "7.1ch(SDDS)"}},
                {21, {{13, 14, 2, 6, 7, 3, 8, 9}, "Octagonal"}},
                {22, {{27, 28, 29, 30, 31, 32, 33, 34}, "8ch Cube"}},
                {23, {keys ({F5, T4}), "5.0.4ch"}},
                {29, {keys ({F5, T4, {39}}), "5.0.5ch"}},
                {24, {keys ({F6, T4}), "5.1.4ch"}},
                {30, {keys ({F6, T4, {39}}), "5.1.5ch"}},
                {27, {keys ({S7, {46, 47}}), "7.0.2ch"}},
                {28, {keys ({S8, {46, 47}}), "7.1.2ch"}},
                {25, {keys ({S7, T4}), "7.0.4ch"}},
                {26, {keys ({S8, T4}), "7.1.4ch"}},
                {31, {keys ({S7, T4, {39}}), "7.0.5ch"}},
                {32, {keys ({S8, T4, {39}}), "7.1.5ch"}},
                {33, {keys ({F5, {48, 49}, H6}), "7.0.6ch"}},
                {34, {keys ({F6, {48, 49}, H6}), "7.1.6ch"}},
                {35, {keys ({F5, {48, 49, 25, 26}}), "9.0ch"}},
                {36, {keys ({F6, {48, 49, 25, 26}}), "9.1ch"}},
                {37, {keys ({F5, {48, 49, 25, 26}, T4}), "9.0.4ch"}},
                {38, {keys ({F6, {48, 49, 25, 26}, T4}), "9.1.4ch"}},
                {39, {keys ({F5, {48, 49, 25, 26}, H6}), "9.0.6ch"}},
                {40, {keys ({F6, {48, 49, 25, 26}, H6}), "9.1.6ch"}},
                {41, {keys ({F6, {41, 42, 43, 44}}), "Auro 5.1.4ch"}},
                {42, {keys ({F6, {41, 42, 43, 44, 39}}), "Auro 5.1.5ch"}},
                {43, {keys ({F6, {41, 42, 43, 44, 39, 40}}), "Auro 5.1.6ch"}},
                {44, {keys ({F6, {48, 49, 41, 42, 43, 44}}), "Auro 7.1.4ch"}},
                {45, {keys ({F6, {48, 49, 41, 42, 43, 44, 39}}), "Auro 7.1.5ch"}},
                {46, {keys ({F6, {48, 49, 41, 42, 43, 44, 39, 45}}), "Auro 7.1.6ch"}},
                {47,
                 {{13, 14, 2, 56, 6, 7, 50, 51, 3, 57, 8, 9, 35, 36, 40, 39, 37, 38, 46, 47, 52, 53, 54, 55},
                  "22.2ch"}},
                {48, {{}, "1st Order Ambisonic(FuMa)"}},
                {49, {{}, "2nd Order Ambisonic(FuMa)"}},
                {50, {{}, "3rd Order Ambisonic(FuMa)"}},
                {51, {{}, "1st Order Ambisonic"}},
                {52, {{}, "2nd Order Ambisonic"}},
                {53, {{}, "3rd Order Ambisonic"}},
                {54, {{}, "4th Order Ambisonic"}},
                {55, {{}, "5th Order Ambisonic"}},
                {56, {{}, "6th Order Ambisonic"}},
                {57, {{}, "7th Order Ambisonic"}},
            };

            std::unordered_map<int, ChannelConfigInfo> result;
            for (const auto& row : rows)
                result.emplace (row.first, row.second);
            return result;
        }();
        return table;
    }
} // namespace

// These references are bound when this unit is dynamically initialised. Code that may run earlier,
// such as another unit's static tables, should call getChannelConfigTable or getSpeakerTable,
// which build the tables on first use.
const std::unordered_map<int, SpeakerInfo>& speakerTable = speakers();
const std::unordered_map<int, ChannelConfigInfo>& channelConfigTable = configs();

const std::unordered_map<int, ChannelConfigInfo>& getChannelConfigTable()
{
    return configs();
}
const std::unordered_map<int, SpeakerInfo>& getSpeakerTable()
{
    return speakers();
}

int getAmbisonicOrder (int id)
{
    // Both ambisonic id ranges count from order 1, so firstFuMa + 2 gives order 3; any other id
    // gives -1.
    if (id >= ChannelConfigId::firstFuMa && id <= ChannelConfigId::lastFuMa)
        return id - ChannelConfigId::firstFuMa + 1;
    if (id >= ChannelConfigId::firstAmbisonic && id <= ChannelConfigId::lastAmbisonic)
        return id - ChannelConfigId::firstAmbisonic + 1;
    return -1;
}

bool isAmbisonic (int id)
{
    // Every id from firstFuMa through lastAmbisonic counts as ambisonic, including any id that
    // lies between the two ranges.
    return id >= ChannelConfigId::firstFuMa && id <= ChannelConfigId::lastAmbisonic;
}

bool isFuMa (int id)
{
    return id >= ChannelConfigId::firstFuMa && id <= ChannelConfigId::lastFuMa;
}

int getNumChannels (int id)
{
    // An ambisonic id gives (order + 1) squared channels, so order 3 gives 16. Any other id counts
    // its speaker keys, so 5.1ch gives 6.
    if (const auto order = getAmbisonicOrder (id); order > 0)
        return (order + 1) * (order + 1);
    return static_cast<int> (configs().at (id).speakerIds.size());
}

const juce::String& getChannelConfigName (int id)
{
    return configs().at (id).name;
}

int getChannelConfigFromName (const juce::String& name, int io)
{
    // Two configs share the name Mono, so io selects the input id (0) or the output id (1) before
    // the table is searched.
    if (name == "Mono")
    {
        if (io == 0)
            return ChannelConfigId::monoInput;
        if (io == 1)
            return ChannelConfigId::monoOutput;
    }

    for (const auto& [id, info] : configs())
        if (id != ChannelConfigId::invalid && info.name == name)
            return id;

    return ChannelConfigId::invalid;
}

std::vector<Position3D> getSpeakerPositions (int id)
{
    std::vector<Position3D> positions;
    const auto& info = configs().at (id);
    positions.reserve (info.speakerIds.size());
    for (const auto key : info.speakerIds)
        positions.push_back (speakers().at (key).position);
    return positions;
}

std::set<int> getSupportedInputChannelConfigs()
{
    return {ChannelConfigId::monoInput, ChannelConfigId::stereo};
}

std::set<int> getSupportedOutputChannelConfigs()
{
    return {ChannelConfigId::monoOutput, ChannelConfigId::stereo, ChannelConfigId::binaural};
}

std::set<int> getSupportedChannelConfigs (int io)
{
    if (io == 0)
        return getSupportedInputChannelConfigs();
    if (io == 1)
        return getSupportedOutputChannelConfigs();
    // An io other than 0 or 1 has no supported configs, so getChannelConfigIndex returns -1 for
    // it.
    return {};
}

int getChannelConfigIndex (int id, int io)
{
    const auto supported = getSupportedChannelConfigs (io);
    const auto found = supported.find (id);
    if (found == supported.end())
        return -1;
    // The index is the id's rank among the supported ids in ascending order, because std::set
    // keeps its elements sorted.
    return static_cast<int> (std::distance (supported.begin(), found));
}

std::set<int> getChannelConfigsWithMaxChannels (int n)
{
    std::set<int> result;
    for (const auto& entry : configs())
        if (entry.first != ChannelConfigId::invalid && getNumChannels (entry.first) <= n)
            result.insert (entry.first);
    return result;
}

bool isChannelCountAvailable (int n)
{
    // True when some config has exactly n channels. n = 0 gives false, because no config other
    // than invalid has zero channels.
    for (const auto id : getChannelConfigsWithMaxChannels (n))
        if (getNumChannels (id) == n)
            return true;
    return false;
}

Position3D sphericalToCartesian (double radius, double azimuth, double elevation)
{
    using Fast = juce::dsp::FastMathApproximations;
    // Azimuth 0 points along +y, and positive azimuth turns toward +x. For example, L at -30
    // degrees and elevation 0 gives about (-0.5, 0.866, 0). JUCE's fast sine and cosine
    // approximations are used, so results lie close to the unit sphere but not exactly on it; the
    // table's angles stay within plus or minus 180 degrees.
    return {Fast::sin (azimuth) * radius * Fast::cos (elevation),
            Fast::cos (azimuth) * radius * Fast::cos (elevation),
            Fast::sin (elevation) * radius};
}
} // namespace zozavodi
