/*
 * Checks that ChannelSourceRenderer gives exactly the same output bits as a reference built from
 * per-corner framework parts. The reference has a LinearSmoothedValue gain glide and a juce::dsp
 * IIR filter for each of eight cube corners, and all eight filters read one shared coefficient
 * object. Both are prepared at the same rate and given the same setSource calls and the same noise
 * blocks. Each block calls setSource and then process, so target and shelf changes land at block
 * boundaries while glides carry on across them. All eight buffers are compared sample by sample
 * after every block.
 */
#include "engine/ChannelSourceRenderer.h"

#include "core/SpatialMath.h"
#include "engine/CubeCornerGains.h"
#include "support/BitExactSignals.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <juce_dsp/juce_dsp.h>
#include <limits>

using namespace zozavodi;

namespace
{
// Eight corner outputs, indexed the same way as the array computeCubeCornerGains returns.
constexpr size_t lanes = 8;

/** The panner's former per-corner form: a glide and a framework filter per corner, all filters
    on one shared coefficient set. The reference the renderer must match bit for bit. */
class FrameworkCornerRenderer
{
public:
    // Starts with a pass-through biquad (b0 = a0 = 1, everything else zero). Every filter holds
    // the same pointer, so writing into it in setSource retunes all eight at once.
    FrameworkCornerRenderer()
        : coefficients (new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f))
    {
        for (auto& filter : filters)
            filter.coefficients = coefficients;
    }

    // Sets each glide to floor(rate * 0.05) steps, e.g. 2400 at 48 kHz or 2205 at 44.1 kHz, and
    // clears the filter state. It also arms the jump, so the first setSource after preparing lands
    // on its targets with no glide.
    void prepare (double rate)
    {
        for (auto& gain : gains)
            gain.reset (static_cast<int> (std::floor (rate * 0.05)));
        for (auto& filter : filters)
            filter.reset();
        jump = true;
    }

    void setSource (const Position3D& p, float distanceGain, const ShelfCoefficients& shelf)
    {
        const auto corner =
            computeCubeCornerGains ({static_cast<float> (p.x), static_cast<float> (p.y), static_cast<float> (p.z)});
        for (size_t c = 0; c < lanes; ++c)
        {
            const auto target = corner[c] * distanceGain;
            // After the first call, a target restarts the glide only when it differs by more than
            // approximatelyEqual allows. A repeated position, as in the third and fourth path
            // steps, leaves a running glide untouched.
            if (jump)
                gains[c].setCurrentAndTargetValue (target);
            else if (! approximatelyEqual (target, gains[c].getTargetValue()))
                gains[c].setTargetValue (target);
        }
        jump = false;
        // Overwrites the shared object's stored coefficients in place, so the new shelf applies to
        // every corner from the next processed sample and the filter state is kept.
        std::copy (shelf.begin(), shelf.end(), coefficients->coefficients.getRawDataPointer());
    }

    // Only the first numOutputs corners are rendered; the glides and filters of the others do not
    // advance, and their buffers are left as they were.
    void process (const float* in, float* const* out, size_t numOutputs, size_t numSamples)
    {
        for (size_t c = 0; c < numOutputs; ++c)
        {
            for (size_t i = 0; i < numSamples; ++i)
                out[c][i] = in[i] * gains[c].getNextValue();
            float* channel[] = {out[c]};
            juce::dsp::AudioBlock<float> block (channel, 1, numSamples);
            filters[c].process (juce::dsp::ProcessContextReplacing<float> (block));
            // Flushes tiny filter state to zero once per block, after the block is filtered.
            filters[c].snapToZero();
        }
    }

private:
    // True when the values are within the smallest normal float of each other, or within one float
    // epsilon relative to the larger magnitude. For example, 1.0f and the next float up differ by
    // about 1.19e-7, which is within 1.19e-7 times 1.0000001, so they count as equal.
    static bool approximatelyEqual (float a, float b)
    {
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min() ||
               difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    juce::dsp::IIR::Coefficients<float>::Ptr coefficients;
    std::array<juce::LinearSmoothedValue<float>, lanes> gains;
    std::array<juce::dsp::IIR::Filter<float>, lanes> filters;
    bool jump = true;
};
} // namespace

TEST (ChannelSourceRenderer, MatchesPerCornerFrameworkGlidesAndFiltersBitForBit)
{
    // Positions through the cube and beyond, gains that change while others glide, shelves that
    // change with them; blocks of changing size; all eight outputs and fewer.
    struct Step
    {
        Position3D position;
        float distanceGain;
        float shelfGain;
    };
    const std::vector<Step> path{
        {{0.0, 0.0, 0.0}, 1.0f, 1.0f},
        {{0.3, 0.8, -0.2}, 0.8f, 0.7f},
        {{-1.0, 1.0, 1.0}, 0.5f, 0.3f},
        {{-1.0, 1.0, 1.0}, 0.5f, 0.3f},
        {{2.5, -0.4, 0.1}, 0.1f, 0.05f},
        {{1.0, 0.0, 0.0}, 0.0f, 0.2f},
        {{0.01, 0.02, -0.03}, 1.0f, 1.0f},
        {{0.0, -1.0, 0.0}, 0.9f, 0.9f},
    };

    // 4 rates × 2 output counts × 2 input modes × 2 block-size cycles gives 32 runs, each with
    // fresh renderers.
    for (const auto rate : {44100.0, 48000.0, 96000.0, 192000.0})
        for (const auto numOutputs : {size_t{8}, size_t{5}})
            for (const auto inPlace : {false, true})
                for (const auto& cycle : std::vector<std::vector<int>>{{512}, {1, 63, 700, 0, 64, 4096, 17}})
                {
                    SCOPED_TRACE (juce::String (rate) + " Hz, " + juce::String (numOutputs) + " outputs, first block " +
                                  juce::String (cycle.front()) + (inPlace ? ", input in the first output" : ""));
                    ChannelSourceRenderer renderer;
                    FrameworkCornerRenderer reference;
                    renderer.prepare (rate);
                    reference.prepare (rate);

                    std::array<std::vector<float>, lanes> actual, expected;
                    std::array<float*, lanes> actualPointers{}, expectedPointers{};
                    size_t mismatches = 0;
                    int sample = 0;
                    // Three blocks per path step for every entry of the cycle: 24 blocks for the
                    // single 512 cycle and 168 for the seven-size cycle, which also puts
                    // zero-length blocks into the run.
                    for (size_t block = 0; block < 3 * path.size() * cycle.size(); ++block)
                    {
                        // A step every third block, so glides run across blocks; silence for a while.
                        const auto& step = path[(block / 3) % path.size()];
                        ShelfCoefficients shelf{};
                        computeDistanceShelf (rate, step.shelfGain, shelf);
                        renderer.setSource (step.position, step.distanceGain, shelf);
                        reference.setSource (step.position, step.distanceGain, shelf);

                        const auto size = static_cast<size_t> (cycle[block % cycle.size()]);
                        // One block in seven is silent, so filter tails decay with no input.
                        const auto silent = block % 7 == 5;
                        const auto input = makeSignal ([&] (int i) { return silent ? 0.0f : noise (sample + i); },
                                                       static_cast<int> (size));
                        // The running sample count keeps the noise continuous from block to block.
                        sample += static_cast<int> (size);
                        for (size_t c = 0; c < lanes; ++c)
                        {
                            // Every buffer starts at -1 on both sides. With five outputs, lanes 5
                            // to 7 must still read -1, so any write past numOutputs shows up as a
                            // mismatch.
                            actual[c].assign (size, -1.0f);
                            expected[c].assign (size, -1.0f);
                            actualPointers[c] = actual[c].data();
                            expectedPointers[c] = expected[c].data();
                        }

                        // The panner's single source reads its input from the first output channel.
                        if (inPlace)
                        {
                            actual[0] = input;
                            actualPointers[0] = actual[0].data();
                        }
                        // In the in-place case the renderer reads from the same buffer it writes
                        // output 0 into, while the reference still reads the separate input
                        // vector.
                        const float* inputPointer = inPlace ? actual[0].data() : input.data();
                        const juce::dsp::AudioBlock<const float> in (&inputPointer, 1, size);
                        juce::dsp::AudioBlock<float> out (actualPointers.data(), numOutputs, size);
                        renderer.process (juce::dsp::ProcessContextNonReplacing<float> (in, out));
                        reference.process (input.data(), expectedPointers.data(), numOutputs, size);

                        for (size_t c = 0; c < lanes; ++c)
                            for (size_t i = 0; i < size; ++i)
                                mismatches += sameBits (actual[c][i], expected[c][i]) ? 0 : 1;
                    }
                    EXPECT_EQ (mismatches, 0u);
                }
}
