#include "OggStreamScan.h"

#include <cstring>
#include <ogg/ogg.h>

namespace zozavodi
{
OggStreamScan::Result OggStreamScan::of (const juce::File& file)
{
    Result result;
    juce::FileInputStream in (file);
    if (in.failedToOpen())
        return result;
    result.opened = true;

    ogg_sync_state sync;
    ogg_sync_init (&sync);
    constexpr int chunkBytes = 65536;
    for (;;)
    {
        ogg_page page;
        const auto step = ogg_sync_pageseek (&sync, &page);
        if (step > 0)
        {
            result.endsWithStreamEnd = ogg_page_eos (&page) != 0;
            continue;
        }
        if (step < 0) // bytes that are no page (or a page that fails its checksum) are skipped
            continue;
        auto* buffer = ogg_sync_buffer (&sync, chunkBytes);
        const auto got = in.read (buffer, chunkBytes);
        if (got <= 0)
            break;
        ogg_sync_wrote (&sync, got);
    }
    // What is left is the start of a page that was not found whole, or a few bytes of no page.
    const auto left = sync.fill - sync.returned;
    result.endsInsidePage = left >= 4 && std::memcmp (sync.data + sync.returned, "OggS", 4) == 0;
    ogg_sync_clear (&sync);
    return result;
}
} // namespace zozavodi
