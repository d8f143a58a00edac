#include "ui/scene/FramePacer.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

TEST (FramePacer, TheShortestTimeBetweenFramesIsOneRefreshOfAPlausibleDisplayElseOneSixtiethOfASecond)
{
    struct Case
    {
        std::optional<double> refreshHz;
        double expectedHz;
    };
    const Case cases[]{
        {std::nullopt, 60.0}, // the display says nothing
        {0.0, 60.0},          // virtual displays' placeholder
        {-60.0, 60.0},
        {std::numeric_limits<double>::quiet_NaN(), 60.0},
        {std::numeric_limits<double>::infinity(), 60.0},
        {5.0, 60.0},      // no screen refreshes that slowly
        {100000.0, 60.0}, // nor that fast
        {59.94, 59.94},
        {75.0, 75.0},
        {144.0, 144.0},
    };
    for (const auto& c : cases)
    {
        const auto interval = std::chrono::duration<double> (FramePacer::minimumIntervalFor (c.refreshHz)).count();
        EXPECT_NEAR (interval, 1.0 / c.expectedHz, 1e-9) << (c.refreshHz ? *c.refreshHz : -1.0);
    }
}
