// dodarir-make-binaural-irs OUTPUT_DIR [SOFA_FILE]
//
// Writes the eight head-related impulse-response pairs of the binaural renderer, "01_FLb.wav" to
// "08_RRt.wav", in the order of the virtual cube's corners. Regenerate the committed assets with
//
//     ./build/tools/dodarir-make-binaural-irs assets
//
// The source is the MIT KEMAR set (normal pinna) that Debian ships with libmysofa
// (/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa); see NOTICE for its attribution.
//
// Each corner takes the measurement nearest to its direction. The KEMAR rings at 30 and 40 degrees
// of elevation start their responses up to four samples apart (44.1 kHz), so blending neighbours
// in time, as libmysofa's interpolation does, would comb-filter the result; the nearest ring (40
// degrees) holds a measurement at exactly 45 and 135 degrees of azimuth.
//
// The 44.1 kHz responses are resampled to 192 kHz with libsamplerate's best sinc converter and
// scaled by 44100 / 192000, so a response keeps its frequency response at the new rate (the
// convolution engines scale the same way when they resample), then zero-padded to 32768 frames.
// Files are 32-bit float WAV with the chunks JUNK, "fmt ", fact, bext and data, and no date or
// other varying field, so a rerun reproduces them byte for byte.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <mysofa.h>
#include <samplerate.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
constexpr int outputSampleRate = 192000;
constexpr int outputFrames = 32768;
constexpr int numChannels = 2;
constexpr const char* defaultSofaFile = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

struct Corner
{
    const char* fileName;
    const char* label;
    double azimuthDegrees; // ours: atan2 (x, y), growing to the right
    double elevationDegrees;
};

// Corner elevation of a cube seen from its centre: atan (1 / sqrt 2).
constexpr double cornerElevationDegrees = 35.26438968275466;

// The cube's channel order: bottom front left, front right, rear left, rear right, then the top four.
constexpr std::array<Corner, 8> corners{{
    {"01_FLb.wav", "bottom front left", -45.0, -cornerElevationDegrees},
    {"02_FRb.wav", "bottom front right", 45.0, -cornerElevationDegrees},
    {"03_RLb.wav", "bottom rear left", -135.0, -cornerElevationDegrees},
    {"04_RRb.wav", "bottom rear right", 135.0, -cornerElevationDegrees},
    {"05_FLt.wav", "top front left", -45.0, cornerElevationDegrees},
    {"06_FRt.wav", "top front right", 45.0, cornerElevationDegrees},
    {"07_RLt.wav", "top rear left", -135.0, cornerElevationDegrees},
    {"08_RRt.wav", "top rear right", 135.0, cornerElevationDegrees},
}};

struct Measurement
{
    std::vector<float> left, right;
    float azimuthDegrees = 0, elevationDegrees = 0; // as the data set states them
};

class SofaSet
{
public:
    explicit SofaSet (const std::string& path)
    {
        int error = 0;
        hrtf = mysofa_load (path.c_str(), &error);
        if (hrtf == nullptr || error != MYSOFA_OK)
            throw std::runtime_error ("cannot read " + path + " (libmysofa error " + std::to_string (error) + ")");
        if (mysofa_check (hrtf) != MYSOFA_OK || hrtf->R != 2 || hrtf->DataSamplingRate.elements != 1)
            throw std::runtime_error (path + " is not a two-ear impulse-response set");

        // Keep the stated directions for the report; look up in Cartesian space.
        positions.assign (hrtf->SourcePosition.values, hrtf->SourcePosition.values + hrtf->M * 3);
        mysofa_tocartesian (hrtf);
        lookup = mysofa_lookup_init (hrtf);
        if (lookup == nullptr)
            throw std::runtime_error ("cannot index the directions of " + path);
    }

    ~SofaSet()
    {
        if (lookup != nullptr)
            mysofa_lookup_free (lookup);
        mysofa_free (hrtf);
    }

    SofaSet (const SofaSet&) = delete;
    SofaSet& operator= (const SofaSet&) = delete;

    double getSampleRate() const { return hrtf->DataSamplingRate.values[0]; }
    float getMeasurementRadius() const { return positions[2]; }

    // SOFA azimuths grow counter-clockwise (to the left), ours to the right.
    Measurement nearest (double ourAzimuthDegrees, double elevationDegrees) const
    {
        float coordinate[3] = {
            static_cast<float> (-ourAzimuthDegrees), static_cast<float> (elevationDegrees), getMeasurementRadius()};
        mysofa_s2c (coordinate);
        const int index = mysofa_lookup (lookup, coordinate);
        if (index < 0)
            throw std::runtime_error ("no measurement near a corner direction");

        const auto n = static_cast<std::size_t> (hrtf->N);
        const auto m = static_cast<std::size_t> (index);
        const float* ir = hrtf->DataIR.values + m * 2 * n;
        Measurement result;
        result.left.assign (ir, ir + n);
        result.right.assign (ir + n, ir + 2 * n);
        result.azimuthDegrees = positions[m * 3];
        result.elevationDegrees = positions[m * 3 + 1];
        return result;
    }

private:
    MYSOFA_HRTF* hrtf = nullptr;
    MYSOFA_LOOKUP* lookup = nullptr;
    std::vector<float> positions;
};

// Interleaved stereo at 192 kHz, exactly outputFrames long.
std::vector<float> resampleTo192k (const Measurement& m, double sourceRate)
{
    const double ratio = outputSampleRate / sourceRate;
    // Trailing zeros let the converter ring out fully within the output length.
    const auto inputFrames = static_cast<long> (std::ceil (outputFrames / ratio)) + 1;
    std::vector<float> input (static_cast<std::size_t> (inputFrames * numChannels), 0.0f);
    for (std::size_t i = 0; i < m.left.size() && static_cast<long> (i) < inputFrames; ++i)
    {
        input[2 * i] = m.left[i];
        input[2 * i + 1] = m.right[i];
    }

    std::vector<float> output (static_cast<std::size_t> (outputFrames * numChannels), 0.0f);
    SRC_DATA data{};
    data.data_in = input.data();
    data.data_out = output.data();
    data.input_frames = inputFrames;
    data.output_frames = outputFrames;
    data.src_ratio = ratio;
    data.end_of_input = 1;
    if (const int error = src_simple (&data, SRC_SINC_BEST_QUALITY, numChannels); error != 0)
        throw std::runtime_error (std::string ("resampling failed: ") + src_strerror (error));

    const auto gain = static_cast<float> (sourceRate / outputSampleRate);
    for (std::size_t i = 0; i < static_cast<std::size_t> (data.output_frames_gen * numChannels); ++i)
        output[i] *= gain;
    return output; // frames past output_frames_gen stay zero
}

class ByteWriter
{
public:
    void tag (const char (&fourCc)[5]) { bytes.insert (bytes.end(), fourCc, fourCc + 4); }

    void u16 (std::uint16_t v)
    {
        for (int i = 0; i < 2; ++i)
            bytes.push_back (static_cast<char> ((v >> (8 * i)) & 0xff));
    }

    void u32 (std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back (static_cast<char> ((v >> (8 * i)) & 0xff));
    }

    void f32 (float v)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &v, sizeof bits);
        u32 (bits);
    }

    // A fixed-width text field, zero-filled.
    void text (const std::string& s, std::size_t width)
    {
        for (std::size_t i = 0; i < width; ++i)
            bytes.push_back (i < s.size() ? s[i] : '\0');
    }

    void zeros (std::size_t count) { bytes.insert (bytes.end(), count, '\0'); }

    std::vector<char> bytes;
};

std::vector<char> makeWav (const std::vector<float>& interleaved, const Corner& corner, const Measurement& m)
{
    constexpr std::uint32_t junkSize = 28, fmtSize = 16, factSize = 4, bextSize = 602;
    constexpr std::uint32_t dataSize = outputFrames * numChannels * 4;
    constexpr std::uint32_t riffSize =
        4 + (8 + junkSize) + (8 + fmtSize) + (8 + factSize) + (8 + bextSize) + (8 + dataSize);

    ByteWriter w;
    w.tag ("RIFF");
    w.u32 (riffSize);
    w.tag ("WAVE");

    w.tag ("JUNK"); // room for a ds64 chunk, as broadcast-wave writers leave it
    w.u32 (junkSize);
    w.zeros (junkSize);

    w.tag ("fmt ");
    w.u32 (fmtSize);
    w.u16 (3); // IEEE float
    w.u16 (numChannels);
    w.u32 (outputSampleRate);
    w.u32 (outputSampleRate * numChannels * 4);
    w.u16 (numChannels * 4);
    w.u16 (32);

    w.tag ("fact");
    w.u32 (factSize);
    w.u32 (outputFrames);

    // The data set states azimuths counter-clockwise in [0, 360); the description uses ours.
    const double measuredAzimuth =
        m.azimuthDegrees > 180.0f ? 360.0 - m.azimuthDegrees : -static_cast<double> (m.azimuthDegrees);
    char description[256];
    std::snprintf (description,
                   sizeof description,
                   "Head-related impulse response, %s corner (azimuth %+.0f, elevation %+.2f degrees); "
                   "channel 0 left ear, channel 1 right ear. MIT KEMAR, normal pinna, measured at azimuth %+.2f, "
                   "elevation %+.0f (Gardner and Martin, MIT Media Lab, 1994).",
                   corner.label,
                   corner.azimuthDegrees,
                   corner.elevationDegrees,
                   measuredAzimuth,
                   static_cast<double> (m.elevationDegrees));
    w.tag ("bext");
    w.u32 (bextSize);
    w.text (description, 256);                // Description
    w.text ("Dodarir Zuza", 32);              // Originator
    w.text ("dodarir-make-binaural-irs", 32); // OriginatorReference
    w.zeros (10 + 8 + 4 + 4);                 // OriginationDate, OriginationTime, TimeReference
    w.u16 (0);                                // Version
    w.zeros (64 + 190);                       // UMID, Reserved

    w.tag ("data");
    w.u32 (dataSize);
    for (const float sample : interleaved)
        w.f32 (sample);

    if (w.bytes.size() != riffSize + 8)
        throw std::logic_error ("wrong file size");
    return w.bytes;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2 || argc > 3)
    {
        std::cerr << "usage: dodarir-make-binaural-irs OUTPUT_DIR [SOFA_FILE]\n";
        return 2;
    }

    try
    {
        const std::string outputDir = argv[1];
        const SofaSet set (argc == 3 ? argv[2] : defaultSofaFile);

        for (const auto& corner : corners)
        {
            const auto measurement = set.nearest (corner.azimuthDegrees, corner.elevationDegrees);
            const auto bytes = makeWav (resampleTo192k (measurement, set.getSampleRate()), corner, measurement);

            const auto path = outputDir + "/" + corner.fileName;
            std::ofstream file (path, std::ios::binary | std::ios::trunc);
            file.write (bytes.data(), static_cast<std::streamsize> (bytes.size()));
            if (! file)
                throw std::runtime_error ("cannot write " + path);

            std::cout << path << ": " << corner.label << ", data set direction azimuth " << measurement.azimuthDegrees
                      << ", elevation " << measurement.elevationDegrees << "\n";
        }
    }
    catch (const std::exception& e)
    {
        std::cerr << "dodarir-make-binaural-irs: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
