/*
 * Checks an eight-lane linear glide against one framework LinearSmoothedValue per lane. Every
 * output sample is compared bit for bit, and after each block so are each lane's smoothing flag,
 * current value and target. The run covers several glide lengths, uneven block lengths, new
 * targets arriving mid-glide, and lanes held still.
 */
#include "engine/EightLaneGlide.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

using namespace zozavodi;

TEST (EightLaneGlide, EveryLaneMatchesTheFrameworkGlideBitForBit)
{
    constexpr size_t lanes = EightLaneGlide::numLanes;
    // Lengths with no glide at all, the shortest, an odd one and the panner's 50 ms at 48 kHz;
    // new targets before, at and after the end of a glide, repeated ones, lanes held still.
    for (const auto steps : {0, 1, 3, 37, 2400})
    {
        SCOPED_TRACE (steps);
        EightLaneGlide glide;
        // These reference smoothers get the same calls as the glide, so any drift in a lane shows
        // up as a mismatch against its own reference.
        std::array<juce::LinearSmoothedValue<float>, lanes> reference;
        glide.reset (steps);
        for (auto& value : reference)
            value.reset (steps);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            // Each lane starts at a different value (0, 0.1, … 0.7), so a lane that reads or
            // writes its neighbour's slot is caught.
            const auto start = 0.1f * static_cast<float> (lane);
            glide.setCurrentAndTargetValue (lane, start);
            reference[lane].setCurrentAndTargetValue (start);
        }

        size_t mismatches = 0;
        std::vector<float> frames;
        const size_t blockLengths[] = {1, 2, 36, 37, 500, 4000, 64, 3};
        for (size_t block = 0; block < 40; ++block)
        {
            // A lane is retargeted when (block + lane) is a multiple of 3. For example, block 0
            // retargets lanes 0, 3 and 6, and block 1 retargets lanes 2 and 5.
            for (size_t lane = 0; lane < lanes; ++lane)
                if ((block + lane) % 3 == 0)
                {
                    const auto target = std::sin (0.7f * static_cast<float> (block * lanes + lane));
                    glide.setTargetValue (lane, target);
                    reference[lane].setTargetValue (target);
                }

            std::array<bool, lanes> advance{};
            // A lane is held when (block + lane) is a multiple of 5. A held lane must output its
            // current value for the whole block without moving toward its target.
            for (size_t lane = 0; lane < lanes; ++lane)
                advance[lane] = (block + lane) % 5 != 0;

            const auto length = blockLengths[block % std::size (blockLengths)];
            // Frames are interleaved: sample i of lane L sits at i * lanes + L.
            frames.assign (length * lanes, 0.0f);
            glide.advance (frames.data(), length, advance);
            for (size_t lane = 0; lane < lanes; ++lane)
                for (size_t i = 0; i < length; ++i)
                {
                    const auto expected =
                        advance[lane] ? reference[lane].getNextValue() : reference[lane].getCurrentValue();
                    // memcmp compares bit patterns, so even a last-bit rounding difference counts
                    // as a mismatch.
                    mismatches += std::memcmp (&frames[i * lanes + lane], &expected, sizeof (float)) != 0 ? 1 : 0;
                }

            for (size_t lane = 0; lane < lanes; ++lane)
            {
                mismatches += glide.isSmoothing (lane) != reference[lane].isSmoothing() ? 1 : 0;
                mismatches += glide.getCurrentValue (lane) != reference[lane].getCurrentValue() ? 1 : 0;
                mismatches += glide.getTargetValue (lane) != reference[lane].getTargetValue() ? 1 : 0;
            }
        }
        EXPECT_EQ (mismatches, 0u);
    }
}
