#include "core/ApvtsManager.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/AllocationCounter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;

// The panner borrows the position list on the audio thread while the message thread republishes
// it; run under ThreadSanitizer in the sanitizer build as well.
namespace
{
struct ReaderStats
{
    std::atomic<int> reads{0};
    std::atomic<int> torn{0};
    std::atomic<std::size_t> allocations{0};
};

void readContinuously (ISourceGroupPositionListProvider& provider,
                       const std::atomic<bool>& stop,
                       ReaderStats& stats,
                       double spacing)
{
    std::vector<Position3D> positions;
    positions.reserve (24);
    while (! stop.load())
    {
        positions.clear();
        {
            const ScopedAllocationCounter counter;
            provider.getSourcePositionsLockFree (positions);
            stats.allocations += counter.getCount();
        }
        if (positions.empty())
            continue; // another reader had the list

        ++stats.reads;
        // Both sources of one list share y and lie `spacing` apart; a list mixed from two
        // publications would not.
        if (positions.size() != 2 || std::abs (positions[1].x - positions[0].x - spacing) > 1.0e-9 ||
            positions[0].y != positions[1].y)
            ++stats.torn;
    }
}
} // namespace

TEST (SourcePositionPublication, ReaderNeverSeesATornListNorAllocates)
{
    DodarirAudioProcessor processor;
    auto& manager = *processor.getApvtsManager();
    manager.setChannelConfig (0, 3);

    std::vector<Position3D> initial;
    manager.getSourcePositions (initial);
    ASSERT_EQ (initial.size(), 2u);
    const auto spacing = initial[1].x - initial[0].x;

    std::atomic<bool> stop{false};
    ReaderStats stats;
    std::thread reader ([&] { readContinuously (manager, stop, stats, spacing); });

    juce::Random random (3);
    // Keeps publishing until the reader has borrowed often enough to have overlapped the writer.
    for (int i = 0; i < 3000 || (stats.reads.load() < 500 && i < 300000); ++i)
    {
        manager.setValue ("Panner3D_X", random.nextFloat() * 3.0f - 1.5f);
        manager.setValue ("Panner3D_Y", random.nextFloat() * 3.0f - 1.5f);
    }
    stop = true;
    reader.join();

    EXPECT_GT (stats.reads.load(), 0);
    EXPECT_EQ (stats.torn.load(), 0);
    EXPECT_EQ (stats.allocations.load(), 0u);

    std::vector<Position3D> lockFree, locked;
    manager.getSourcePositionsLockFree (lockFree);
    manager.getSourcePositions (locked);
    EXPECT_EQ (lockFree, locked);
    EXPECT_NEAR (locked[0].x, manager.getX() - 0.5, 1.0e-6);
}

TEST (SourcePositionPublication, ASecondReaderGetsNothingAndLosesNothing)
{
    DodarirAudioProcessor processor;
    auto& manager = *processor.getApvtsManager();
    manager.setChannelConfig (0, 3);

    std::vector<Position3D> initial;
    manager.getSourcePositions (initial);
    const auto spacing = initial[1].x - initial[0].x;

    std::atomic<bool> stop{false};
    ReaderStats first, second;
    std::thread readerA ([&] { readContinuously (manager, stop, first, spacing); });
    std::thread readerB ([&] { readContinuously (manager, stop, second, spacing); });

    for (int i = 0; i < 2000 || (first.reads.load() + second.reads.load() < 500 && i < 200000); ++i)
        manager.setValue ("Panner3D_X", static_cast<float> (i % 100) * 0.01f);
    stop = true;
    readerA.join();
    readerB.join();

    EXPECT_EQ (first.torn.load() + second.torn.load(), 0);

    // The list is still there and current for the one real reader.
    std::vector<Position3D> lockFree, locked;
    manager.getSourcePositionsLockFree (lockFree);
    manager.getSourcePositions (locked);
    ASSERT_EQ (lockFree.size(), 2u);
    EXPECT_EQ (lockFree, locked);
    EXPECT_NEAR (locked[0].x, manager.getX() - 0.5, 1.0e-6);
}
