/*
 * Checks that EightLaneBiquad matches eight framework IIR filters sharing one coefficient set, to
 * the last bit. The bank filters one input into eight outputs with a separate gain per lane. The
 * reference scales the input per lane and filters each lane alone, with the bank's snapToZero
 * called after every block. Runs cover every combination of coefficient set, signal, block-size
 * cycle, constant or per-frame gains, and two sets of per-lane addends.
 */
#include "engine/EightLaneBiquad.h"

#include "core/SpatialMath.h"
#include "support/BitExactSignals.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>

using namespace zozavodi;

namespace
{
constexpr size_t lanes = EightLaneBiquad::numLanes;

EightLaneBiquad::Coefficients shelfAt (double rate, float gainFactor)
{
    ShelfCoefficients shelf{};
    // Fails the surrounding test if computeDistanceShelf reports it could not build a shelf for
    // this rate and gain.
    EXPECT_TRUE (computeDistanceShelf (rate, gainFactor, shelf));
    return shelf;
}

// What the framework stores for a filter: normalised by a0, a0 left out.
EightLaneBiquad::Coefficients stored (const juce::dsp::IIR::Coefficients<float>::Ptr& c)
{
    const auto* raw = c->getRawCoefficients();
    // The first five raw values become the bank's coefficients, so a framework filter design can
    // drive both sides alike.
    return {raw[0], raw[1], raw[2], raw[3], raw[4]};
}

} // namespace

TEST (EightLaneBiquad, EveryLaneMatchesTheFrameworkFilterBitForBit)
{
    const std::vector<std::pair<const char*, EightLaneBiquad::Coefficients>> coefficientSets{
        {"pass-through", {1.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
        {"shelf 44.1 kHz -12 dB", shelfAt (44100.0, 0.25f)},
        {"shelf 48 kHz -3 dB", shelfAt (48000.0, 0.7079f)},
        {"shelf 48 kHz flat", shelfAt (48000.0, 1.0f)},
        {"shelf 96 kHz -24 dB", shelfAt (96000.0, 0.063f)},
        {"shelf 192 kHz -6 dB", shelfAt (192000.0, 0.5f)},
        {"sharp low-pass", stored (juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 40.0, 20.0))},
        {"high-pass", stored (juce::dsp::IIR::Coefficients<float>::makeHighPass (44100.0, 18000.0, 0.5))},
    };

    constexpr int length = 6000;
    const std::vector<std::pair<const char*, std::vector<float>>> signals{
        {"noise", makeSignal (noise, length)},
        {"impulse then silence", makeSignal ([] (int i) { return i == 3 ? 1.0f : 0.0f; }, length)},
        {"silence", makeSignal ([] (int) { return 0.0f; }, length)},
        {"denormal range", makeSignal ([] (int i) { return noise (i) * 1.0e-38f; }, length)},
        {"near the snap threshold", makeSignal ([] (int i) { return noise (i) * 3.0e-8f; }, length)},
        {"full-scale square", makeSignal ([] (int i) { return (i / 37) % 2 == 0 ? 1.0f : -1.0f; }, length)},
        {"burst into silence", makeSignal ([] (int i) { return i < 700 ? noise (i) : 0.0f; }, length)},
        {"negative zeros", makeSignal ([] (int i) { return i % 3 == 0 ? 0.0f : -0.0f; }, length)},
    };

    // As they are, or as added to a cleared buffer (-0 becomes +0) on some lanes.
    const EightLaneBiquad::LaneValues asAddedToZero{-0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -0.0f, 0.0f};

    // Block sizes cycle until 6000 samples are used. In the mixed cycle, 7, 130, 1, 1023, 64, 0
    // and 4097 reach sample 5322, and the second pass ends with 1023 cut to the 540 samples left.
    const std::vector<std::vector<int>> blockSizeCycles{{1}, {64}, {512}, {7, 130, 1, 1023, 64, 0, 4097}};

    // 2 addend sets × 2 gain strides × 8 coefficient sets × 8 signals × 4 cycles: 1024 runs.
    for (const auto* addends : {&EightLaneBiquad::unchangedOutputs, &asAddedToZero})
        for (const auto gainStride : {size_t{0}, lanes})
            for (const auto& [coefficientName, coefficients] : coefficientSets)
                for (const auto& [signalName, signal] : signals)
                    for (const auto& cycle : blockSizeCycles)
                    {
                        SCOPED_TRACE (juce::String (coefficientName) + ", " + signalName + ", first block " +
                                      juce::String (cycle.front()) + ", gain stride " + juce::String (gainStride) +
                                      (addends == &asAddedToZero ? ", added to zero" : ""));

                        // Per lane a different gain, one of them zero and one negative; with a
                        // stride, every frame its own.
                        const auto gainAt = [] (int frame, size_t lane)
                        {
                            // Lane gains start at 0.9 for lane 0 and drop by 0.23 per lane, so
                            // lanes 4, 6 and 7 are negative (-0.02, -0.48, -0.71) and lane 5 is
                            // zero. With a stride, the drift grows them by 0.01% per frame, to
                            // about 1.6 times by frame 5999.
                            const auto drift = 1.0f + 1.0e-4f * static_cast<float> (frame);
                            return lane == 5 ? 0.0f : (0.9f - 0.23f * static_cast<float> (lane)) * drift;
                        };
                        std::vector<float> gains (length * lanes);
                        for (int i = 0; i < length; ++i)
                            for (size_t l = 0; l < lanes; ++l)
                                gains[static_cast<size_t> (i) * lanes + l] = gainAt (gainStride == 0 ? 0 : i, l);

                        auto reference = juce::dsp::IIR::Coefficients<float>::Ptr (
                            new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
                        std::copy (
                            coefficients.begin(), coefficients.end(), reference->coefficients.getRawDataPointer());
                        std::array<juce::dsp::IIR::Filter<float>, lanes> filters;
                        for (auto& filter : filters)
                            filter.coefficients = reference;

                        EightLaneBiquad bank;
                        bank.setCoefficients (coefficients);

                        std::array<std::vector<float>, lanes> outputs;
                        for (auto& output : outputs)
                            output.assign (length, -1.0f);
                        std::vector<float> expected (length);
                        size_t mismatches = 0;
                        // The fill of -1 means any sample the bank fails to write counts as a
                        // mismatch.
                        for (int start = 0, block = 0; start < length; ++block)
                        {
                            const auto size =
                                std::min (cycle[static_cast<size_t> (block) % cycle.size()], length - start);
                            const auto at = static_cast<size_t> (start);
                            std::array<float*, lanes> pointers{};
                            for (size_t l = 0; l < lanes; ++l)
                                pointers[l] = outputs[l].data() + at;
                            // The gain pointer moves with the block only when there is a stride.
                            // Outputs are written through per-lane pointers offset to the block
                            // start.
                            bank.process (signal.data() + at,
                                          gains.data() + (gainStride == 0 ? 0 : at * lanes),
                                          gainStride,
                                          pointers.data(),
                                          static_cast<size_t> (size),
                                          *addends);
                            bank.snapToZero();

                            for (size_t l = 0; l < lanes; ++l)
                            {
                                for (size_t i = 0; i < static_cast<size_t> (size); ++i)
                                    expected[i] = signal[at + i] * gains[(gainStride == 0 ? 0 : at + i) * lanes + l];
                                float* channel[] = {expected.data()};
                                juce::dsp::AudioBlock<float> audio (channel, 1, static_cast<size_t> (size));
                                filters[l].process (juce::dsp::ProcessContextReplacing<float> (audio));
                                for (size_t i = 0; i < static_cast<size_t> (size); ++i)
                                {
                                    // A -0 addend leaves the framework's output as it is.
                                    const auto reference =
                                        std::signbit ((*addends)[l]) ? expected[i] : 0.0f + expected[i];
                                    mismatches += sameBits (outputs[l][at + i], reference) ? 0 : 1;
                                }
                            }
                            start += size;
                        }
                        EXPECT_EQ (mismatches, 0u);
                    }
}
