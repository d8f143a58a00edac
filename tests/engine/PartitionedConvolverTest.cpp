/*
 * Checks PartitionedConvolver, which mixes several inputs, each with a left and a right response,
 * into two outputs. It is compared with a double-precision direct convolution across partition
 * sizes, changing block sizes, in-place buffers, reset, re-preparing and unprepared use, and
 * ReferenceConvolver is checked the same way. Shared helpers build seeded noise, a response set
 * with uneven and empty responses, and inputs that alternate bursts with silence.
 * directConvolution cuts its output at the input length, so it lines up sample for sample with a
 * convolver that adds no latency. ScopedAllocationCounter limits each allocation check to the
 * calls under it.
 */
#include "engine/PartitionedConvolver.h"

#include "ReferenceConvolver.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

using namespace zozavodi;

namespace
{
using ResponseSet = std::vector<std::array<std::vector<float>, 2>>;

// Uniform noise in [-0.5, 0.5), drawn in order from the given generator, so the same seed gives
// the same samples.
std::vector<float> noise (juce::Random& random, int length)
{
    std::vector<float> samples (static_cast<std::size_t> (length));
    for (auto& sample : samples)
        sample = random.nextFloat() - 0.5f;
    return samples;
}

/** Direct convolution in double precision: ears[e][n] = sum over inputs i of (x_i * h_ie)[n]. */
std::array<std::vector<double>, 2> directConvolution (const std::vector<std::vector<float>>& inputs,
                                                      const ResponseSet& responses)
{
    // Every input must share the first input's length, and responses needs an entry for each
    // input; tails past that length are dropped.
    const auto length = inputs.front().size();
    std::array<std::vector<double>, 2> ears{std::vector<double> (length), std::vector<double> (length)};
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (std::size_t ear = 0; ear < 2; ++ear)
        {
            const auto& h = responses[i][ear];
            // Zero input samples are skipped; they add nothing, so this only saves work on the
            // silent stretches.
            for (std::size_t n = 0; n < length; ++n)
                if (inputs[i][n] != 0.0f)
                    for (std::size_t k = 0; k < h.size() && n + k < length; ++k)
                        ears[ear][n + k] += static_cast<double> (inputs[i][n]) * h[k];
        }
    return ears;
}

/** Three inputs: one with responses of different lengths, one with a single response, one with none. */
ResponseSet responseSet (juce::Random& random)
{
    // Input 0 has a 300-sample left and a 97-sample right response, input 1 only a one-sample
    // right one, and input 2 none, so it contributes nothing.
    ResponseSet set (3);
    set[0] = {noise (random, 300), noise (random, 97)};
    set[1] = {std::vector<float>{}, noise (random, 1)};
    set[2] = {std::vector<float>{}, std::vector<float>{}};
    return set;
}

/** Bursts of noise between silences long enough that the delay lines run empty. */
std::vector<std::vector<float>> burstyInputs (juce::Random& random, int length)
{
    std::vector<std::vector<float>> inputs (3, std::vector<float> (static_cast<std::size_t> (length)));
    // Input i is noisy where (n / 700 + i) % 3 == 0: input 0 over samples 0-699, input 2 over
    // 700-1399, input 1 over 1400-2099, repeating, so one input is active at a time and each is
    // silent for 1400 samples.
    for (std::size_t i = 0; i < inputs.size(); ++i)
        for (int n = 0; n < length; ++n)
            if ((n / 700 + static_cast<int> (i)) % 3 == 0)
                inputs[i][static_cast<std::size_t> (n)] = random.nextFloat() - 0.5f;
    return inputs;
}
} // namespace

// Any partition, blocks of any length from 1 sample to several partitions, changing every call:
// the output is the direct convolution from the first sample on (no latency).
TEST (PartitionedConvolver, EqualsDirectConvolutionAtAnyBlockSize)
{
    juce::Random random (9);
    const auto responses = responseSet (random);
    const int length = 6000;
    const auto inputs = burstyInputs (random, length);
    const auto expected = directConvolution (inputs, responses);

    // Partitions include 1 and 100 as well as powers of two.
    for (const int partition : {1, 32, 64, 100, 512})
        for (const int largestBlock : {1, 17, 64, 700})
        {
            PartitionedConvolver convolver;
            convolver.prepare (responses, partition);
            std::array<std::vector<float>, 2> ears{std::vector<float> (length), std::vector<float> (length)};
            int skippedCalls = 0;
            for (int start = 0; start < length;)
            {
                // Each call takes 1 to largestBlock samples, clipped to what remains, so the size
                // changes from call to call.
                const int n = std::min (length - start, 1 + random.nextInt (largestBlock));
                const float* in[] = {inputs[0].data() + start, inputs[1].data() + start, inputs[2].data() + start};
                convolver.process (in, 3, ears[0].data() + start, ears[1].data() + start, n);
                // A call counts only when at least two inputs were skipped; input 2 always is, so
                // a second input must be silent during that call.
                skippedCalls += convolver.getNumSkippedInputs() >= 2 ? 1 : 0;
                start += n;
            }

            double worst = 0.0;
            for (std::size_t ear = 0; ear < 2; ++ear)
                for (int n = 0; n < length; ++n)
                    worst = std::max (worst,
                                      std::abs (ears[ear][static_cast<std::size_t> (n)] -
                                                expected[ear][static_cast<std::size_t> (n)]));
            EXPECT_LT (worst, 1e-5) << "partition " << partition << ", blocks up to " << largestBlock;
            // The input without responses is always skipped; a silent stretch skips another.
            EXPECT_GT (skippedCalls, 0) << "partition " << partition << ", blocks up to " << largestBlock;
        }
}

TEST (PartitionedConvolver, OutputsMayBeTheInputsAndResetForgetsThePast)
{
    juce::Random random (4);
    const auto responses = responseSet (random);
    const int length = 2000;
    auto inputs = burstyInputs (random, length);
    const auto expected = directConvolution (inputs, responses);

    PartitionedConvolver convolver;
    convolver.prepare (responses, 128);
    auto ignored = burstyInputs (random, 500);
    const float* before[] = {ignored[0].data(), ignored[1].data(), ignored[2].data()};
    std::vector<float> scratch (500);
    // Both outputs point into one scratch vector; these 500 samples only give the convolver a
    // history for reset to clear.
    convolver.process (before, 3, scratch.data(), scratch.data(), 500);
    // From here the output must equal the direct convolution of inputs alone, with no trace of the
    // 500 samples before.
    convolver.reset();

    // In place, in blocks of 300 (not a multiple of the partition).
    for (int start = 0; start < length; start += 300)
    {
        // 2000 samples in 300s make six full calls and a last one of 200.
        const int n = std::min (300, length - start);
        float* io[] = {inputs[0].data() + start, inputs[1].data() + start, inputs[2].data() + start};
        // The outputs alias inputs 0 and 1, so the convolver must read every input before it
        // writes; expected was computed from the untouched inputs before this loop.
        convolver.process (io, 3, io[0], io[1], n);
    }
    for (std::size_t ear = 0; ear < 2; ++ear)
        for (std::size_t n = 0; n < static_cast<std::size_t> (length); ++n)
            ASSERT_NEAR (inputs[ear][n], expected[ear][n], 1e-5) << "ear " << ear << ", sample " << n;
}

TEST (PartitionedConvolver, UnpreparedOrEmptyDoesNothingAndProcessingDoesNotAllocate)
{
    PartitionedConvolver convolver;
    std::vector<float> in (64, 1.0f), left (64, 7.0f), right (64, 7.0f);
    const float* inputs[] = {in.data()};
    convolver.process (inputs, 1, left.data(), right.data(), 64);
    // Unprepared, process leaves the outputs as they were.
    EXPECT_EQ (left[10], 7.0f);
    // Preparing with no responses behaves the same way: outputs untouched.
    convolver.prepare ({}, 64);
    convolver.process (inputs, 1, left.data(), right.data(), 64);
    EXPECT_EQ (left[10], 7.0f);

    juce::Random random (2);
    convolver.prepare (responseSet (random), 64);
    std::vector<float> block (4096, 0.25f), out (4096);
    const float* blockInputs[] = {block.data(), block.data(), block.data()};
    // Sizes include 0 and the full 4096, all under the same allocation check.
    for (const int n : {64, 1, 200, 0, 63, 4096})
    {
        const ScopedAllocationCounter allocations;
        // A null right output: only the left is written.
        convolver.process (blockInputs, 3, out.data(), nullptr, n);
        // One input given while three were prepared; the other two are treated as silent.
        convolver.process (blockInputs, 1, out.data(), out.data(), n); // fewer inputs: the rest silent
        EXPECT_EQ (allocations.getCount(), 0u) << n;
    }
}

// Responses long enough for several partitions of the largest level, blocks in the patterns
// hosts send: cycling, prime, single samples, larger than the largest partition, random. Each
// pattern mixes blocks covering whole partitions of some level with blocks that split them.
TEST (PartitionedConvolver, EqualsDirectConvolutionForAnySequenceOfBlockSizes)
{
    juce::Random random (27);
    // Noise scaled to [-0.025, 0.025).
    auto quiet = [&random] (int length)
    {
        auto samples = noise (random, length);
        for (auto& sample : samples)
            sample *= 0.05f;
        return samples;
    };
    // Long: several partitions of the largest level. Short: within one, so the grid may move.
    ResponseSet longResponses (4), shortResponses (4);
    // Input 0 spans several partitions of the largest level; input 2 has only a 5-sample left
    // response; input 3 has two 700-sample responses.
    longResponses[0] = {quiet (2500), quiet (1900)};
    longResponses[1] = {quiet (1024), quiet (33)};
    longResponses[2] = {quiet (5), std::vector<float>{}};
    longResponses[3] = {quiet (700), quiet (700)};
    shortResponses = longResponses;
    // The short set changes only input 0, to 1000 and 900 samples, within one largest partition.
    shortResponses[0] = {quiet (1000), quiet (900)};
    const int length = 12000;
    auto inputs = burstyInputs (random, length);
    // A fourth input that is never silent, so some input always carries signal.
    inputs.push_back (noise (random, length)); // never silent
    const auto expectedLong = directConvolution (inputs, longResponses);
    const auto expectedShort = directConvolution (inputs, shortResponses);

    struct Case
    {
        int largestPartition;
        std::vector<int> blocks; // cycled; empty: random up to largestRandomBlock
        int largestRandomBlock = 0;
        bool shortResponses = false;
    };
    // Patterns include blocks larger than the largest partition (2048, 3000), primes, and sizes
    // straddling 64 (1, 63, 64, 65).
    const Case cases[] = {
        {1024, {512, 17, 333, 1, 1024, 64}},
        {1024, {1}},
        {1024, {17}},
        {1024, {64}},
        {1024, {333}},
        {1024, {1024}},
        {1024, {2048, 3000}},
        {1024, {1024, 1024, 700, 324}},
        {1024, {2, 3, 5, 7, 11, 13, 31, 61, 127, 251, 509, 1021}},
        {1024, {}, 1024},
        {256, {}, 300},
        {32, {}, 70},
        {64, {1, 63, 64, 65}},
        {1024, {512, 17, 333, 1, 1024, 64}, 0, true},
        {1024, {100, 1024}, 0, true},
        {1024, {}, 1024, true},
        {512, {}, 1100, true},
        {512, {700, 512, 33}, 0, true},
        {1024, {100, 1024}},
    };
    for (const auto& c : cases)
    {
        PartitionedConvolver convolver;
        convolver.prepare (c.shortResponses ? shortResponses : longResponses, c.largestPartition);
        const auto& expected = c.shortResponses ? expectedShort : expectedLong;
        std::array<std::vector<float>, 2> ears{std::vector<float> (length), std::vector<float> (length)};
        size_t next = 0;
        for (int start = 0; start < length;)
        {
            const int wanted =
                c.blocks.empty() ? 1 + random.nextInt (c.largestRandomBlock) : c.blocks[next++ % c.blocks.size()];
            // Clipped at the end, so the last call may be shorter than the pattern asks.
            const int n = std::min (length - start, wanted);
            const float* in[] = {
                inputs[0].data() + start, inputs[1].data() + start, inputs[2].data() + start, inputs[3].data() + start};
            convolver.process (in, 4, ears[0].data() + start, ears[1].data() + start, n);
            start += n;
        }

        double worst = 0.0;
        // Reported in the failure message to show where the output first drifts most.
        int worstSample = 0;
        for (std::size_t ear = 0; ear < 2; ++ear)
            for (int n = 0; n < length; ++n)
            {
                const auto error =
                    std::abs (ears[ear][static_cast<std::size_t> (n)] - expected[ear][static_cast<std::size_t> (n)]);
                if (error > worst)
                {
                    worst = error;
                    worstSample = n;
                }
            }
        EXPECT_LT (worst, 1e-5) << (c.shortResponses ? "short" : "long") << " responses, largest partition "
                                << c.largestPartition << ", blocks " << (c.blocks.empty() ? 0 : c.blocks.front())
                                << "..., worst at sample " << worstSample;
    }
}

// A host that prepares again with the same settings: the state goes, nothing is allocated (so
// nothing is planned), and the output is that of a fresh convolver.
TEST (PartitionedConvolver, PreparingAgainWithTheSameResponsesOnlyResets)
{
    juce::Random random (5);
    // One shared PartitionedResponses, built with partition 512, goes to both convolvers, so the
    // second prepare of reused sees the same object.
    const auto responses = std::make_shared<const PartitionedResponses> (responseSet (random), 512);
    const int length = 3000;
    const auto inputs = burstyInputs (random, length);
    // Feeds 30 calls of 100 samples and returns only the left ear.
    auto run = [&inputs] (PartitionedConvolver& convolver)
    {
        std::vector<float> left (length), right (length);
        for (int start = 0; start < length; start += 100)
        {
            const float* in[] = {inputs[0].data() + start, inputs[1].data() + start, inputs[2].data() + start};
            convolver.process (in, 3, left.data() + start, right.data() + start, 100);
        }
        return left;
    };

    PartitionedConvolver fresh, reused;
    fresh.prepare (responses);
    reused.prepare (responses);
    // Leaves reused with history from a full run before it is prepared again.
    run (reused);
    {
        const ScopedAllocationCounter allocations;
        // Preparing again with the same responses must allocate nothing.
        reused.prepare (responses);
        EXPECT_EQ (allocations.getCount(), 0u);
    }
    // Exact vector equality: after re-preparing, reused must match a fresh convolver bit for bit.
    EXPECT_EQ (run (reused), run (fresh));
}

// The benchmark's yardstick must convolve correctly for its ratio to mean anything.
TEST (ReferenceConvolver, EqualsDirectConvolution)
{
    juce::Random random (6);
    ResponseSet responses (2);
    responses[0] = {noise (random, 835), noise (random, 600)};
    responses[1] = {noise (random, 3), noise (random, 835)};
    const int length = 4096;
    const std::vector<std::vector<float>> inputs{noise (random, length), noise (random, length)};
    const auto expected = directConvolution (inputs, responses);

    // 480 does not divide 4096, leaving a partial block at the end.
    for (const int blockSize : {64, 512, 480})
    {
        ReferenceConvolver convolver (responses, blockSize);
        std::array<std::vector<float>, 2> ears{std::vector<float> (length), std::vector<float> (length)};
        // ReferenceConvolver takes whole blocks only, so the loop stops before a partial one: at
        // 480, eight blocks cover 3840 samples, and the last 256 stay zero and are left out of the
        // comparison.
        for (int start = 0; start + blockSize <= length; start += blockSize)
        {
            const float* in[] = {inputs[0].data() + start, inputs[1].data() + start};
            convolver.process (in, ears[0].data() + start, ears[1].data() + start);
        }
        double worst = 0.0;
        for (std::size_t ear = 0; ear < 2; ++ear)
            for (int n = 0; n < length / blockSize * blockSize; ++n)
                worst = std::max (
                    worst,
                    std::abs (ears[ear][static_cast<std::size_t> (n)] - expected[ear][static_cast<std::size_t> (n)]));
        // A looser bound of 1e-4 than the 1e-5 used for PartitionedConvolver.
        EXPECT_LT (worst, 1e-4) << blockSize;
    }
}
