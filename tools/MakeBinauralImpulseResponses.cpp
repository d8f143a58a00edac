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
// The raw measurements carry what every direction shares: the measuring loudspeaker's response (a
// bass roll-off of 15 dB at 100 Hz) and KEMAR's ear canal (+12 dB around 2.5 kHz), which headphone
// playback would add a second time. They are diffuse-field equalised: divided by the power average
// of all 710 measurements of both ears (third-octave smoothed, held below 100 Hz and above 16 kHz,
// the correction limited to +-20 dB), with a minimum-phase filter so that onsets and interaural
// delays stay put. A diffuse sound thus keeps unit gain, and the differences between directions and
// ears, which carry the localisation, are untouched. The result is cut to 768 samples (17 ms) with a
// short fade; what lies beyond holds less than a millionth of the energy.
//
// The 44.1 kHz responses are then resampled to 192 kHz with libsamplerate's best sinc converter and
// scaled by 44100 / 192000, so a response keeps its frequency response at the new rate (the
// renderer scales the same way when it resamples), then zero-padded to 32768 frames.
//
// Last, the whole set is lowered by 11.9 dB, so that switching the plug-in between stereo and
// binaural output keeps the level: pink noise from a source at the centre and straight ahead
// (X 0, Y 1) comes out of the binaural output at the stereo output's mean level over both
// channels, within 0.4 dB (the engine tests hold it within 1 dB).
// Files are 32-bit float WAV with the chunks JUNK, "fmt ", fact, bext and data, and no date or
// other varying field, so a rerun reproduces them byte for byte.
#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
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
constexpr double outputLevelDb = -11.9;
constexpr const char* defaultSofaFile = "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa";

// Diffuse-field equalisation, at the data set's rate.
constexpr std::size_t spectrumSize = 4096;
constexpr double holdBelowHz = 100.0, holdAboveHz = 16000.0, correctionLimitDb = 20.0;
constexpr std::size_t equalisedLength = 768, fadeLength = 128;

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
    std::size_t getNumResponses() const { return static_cast<std::size_t> (hrtf->M) * 2; }
    std::size_t getResponseLength() const { return hrtf->N; }
    const float* getResponse (std::size_t index) const { return hrtf->DataIR.values + index * hrtf->N; }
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

using Complex = std::complex<double>;

// In-place radix-2 transform; the inverse is scaled by 1 / n.
void fft (std::vector<Complex>& a, bool inverse)
{
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; (j & bit) != 0; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap (a[i], a[j]);
    }
    for (std::size_t length = 2; length <= n; length <<= 1)
    {
        const double step = (inverse ? 2.0 : -2.0) * M_PI / static_cast<double> (length);
        for (std::size_t start = 0; start < n; start += length)
            for (std::size_t k = 0; k < length / 2; ++k)
            {
                const Complex w = std::polar (1.0, step * static_cast<double> (k));
                const Complex u = a[start + k], v = a[start + k + length / 2] * w;
                a[start + k] = u + v;
                a[start + k + length / 2] = u - v;
            }
    }
    if (inverse)
        for (auto& x : a)
            x /= static_cast<double> (n);
}

std::vector<Complex> spectrumOf (const float* samples, std::size_t count)
{
    std::vector<Complex> a (spectrumSize);
    for (std::size_t i = 0; i < std::min (count, spectrumSize); ++i)
        a[i] = samples[i];
    fft (a, false);
    return a;
}

// The minimum-phase inverse of the set's smoothed diffuse-field magnitude, as a spectrum.
std::vector<Complex> diffuseFieldEqualiser (const SofaSet& set)
{
    const std::size_t half = spectrumSize / 2;
    std::vector<double> power (half + 1, 0.0);
    for (std::size_t r = 0; r < set.getNumResponses(); ++r)
    {
        const auto spectrum = spectrumOf (set.getResponse (r), set.getResponseLength());
        for (std::size_t k = 0; k <= half; ++k)
            power[k] += std::norm (spectrum[k]);
    }
    for (auto& p : power)
        p /= static_cast<double> (set.getNumResponses());

    // Third-octave smoothing of the power.
    std::vector<double> smoothed (half + 1);
    for (std::size_t k = 1; k <= half; ++k)
    {
        const auto low = static_cast<std::size_t> (std::ceil (static_cast<double> (k) * std::pow (2.0, -1.0 / 6.0)));
        const auto high =
            std::min (half, static_cast<std::size_t> (static_cast<double> (k) * std::pow (2.0, 1.0 / 6.0)));
        double sum = 0.0;
        for (std::size_t j = low; j <= high; ++j)
            sum += power[j];
        smoothed[k] = sum / static_cast<double> (high - low + 1);
    }

    const double binHz = set.getSampleRate() / static_cast<double> (spectrumSize);
    const auto lowBin = static_cast<std::size_t> (std::lround (holdBelowHz / binHz));
    const auto highBin = static_cast<std::size_t> (std::lround (holdAboveHz / binHz));
    const double limit = correctionLimitDb / 20.0 * std::log (10.0);

    // Log-magnitude of the correction, then its real cepstrum folded onto positive times.
    std::vector<Complex> cepstrum (spectrumSize);
    for (std::size_t k = 0; k <= half; ++k)
    {
        const auto bin = std::clamp (k, lowBin, highBin);
        const double logGain = std::clamp (-0.5 * std::log (smoothed[bin]), -limit, limit);
        cepstrum[k] = logGain;
        if (k > 0 && k < half)
            cepstrum[spectrumSize - k] = logGain;
    }
    fft (cepstrum, true);
    std::vector<Complex> folded (spectrumSize);
    folded[0] = cepstrum[0].real();
    for (std::size_t n = 1; n < half; ++n)
        folded[n] = 2.0 * cepstrum[n].real();
    folded[half] = cepstrum[half].real();
    fft (folded, false);
    for (auto& x : folded)
        x = std::exp (x);
    return folded;
}

// One ear's response through the equaliser, cut to equalisedLength with a half-cosine fade.
std::vector<float> equalised (const std::vector<float>& response, const std::vector<Complex>& equaliser)
{
    auto spectrum = spectrumOf (response.data(), response.size());
    for (std::size_t k = 0; k < spectrumSize; ++k)
        spectrum[k] *= equaliser[k];
    fft (spectrum, true);

    std::vector<float> result (equalisedLength);
    for (std::size_t i = 0; i < equalisedLength; ++i)
    {
        double gain = 1.0;
        if (i >= equalisedLength - fadeLength)
            gain = 0.5 * (1.0 + std::cos (M_PI * static_cast<double> (i - (equalisedLength - fadeLength) + 1) /
                                          static_cast<double> (fadeLength)));
        result[i] = static_cast<float> (spectrum[i].real() * gain);
    }
    return result;
}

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

    const auto gain = static_cast<float> (sourceRate / outputSampleRate * std::pow (10.0, outputLevelDb / 20.0));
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
                   "Head-related impulse response, %s corner (azimuth %+.0f, elevation %+.2f); channel 0 left ear, "
                   "channel 1 right ear. MIT KEMAR, normal pinna, at azimuth %+.0f, elevation %+.0f (Gardner and "
                   "Martin, MIT Media Lab, 1994), diffuse-field equalised.",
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
        const auto equaliser = diffuseFieldEqualiser (set);

        for (const auto& corner : corners)
        {
            auto measurement = set.nearest (corner.azimuthDegrees, corner.elevationDegrees);
            measurement.left = equalised (measurement.left, equaliser);
            measurement.right = equalised (measurement.right, equaliser);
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
