/*
 * Runs a stored function on each timer tick and does nothing while none is set.
 */
#include "ui/CustomizableTimer.h"

namespace zozavodi
{
CustomizableTimer::CustomizableTimer() = default;

CustomizableTimer::~CustomizableTimer()
{
    stopTimer();
}

void CustomizableTimer::timerCallback()
{
    if (callback)
        callback();
}
} // namespace zozavodi
