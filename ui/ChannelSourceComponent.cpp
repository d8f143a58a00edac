/*
 * Looks up a loudspeaker key in the speaker table and shows the embedded picture whose name equals
 * that speaker's name. The picture is rescaled once to 36 x 36 and the component is cached as an
 * image. A macro builds the picture table, pairing each name with its binary-data entry. An LFE
 * speaker, an unknown key or a name without a picture gives an empty image.
 */
#include "ui/ChannelSourceComponent.h"

#include "core/ChannelConfigs.h"

#include <BinaryData.h>

namespace zozavodi
{
namespace
{
    // One table row holds a speaker name together with the bytes and byte count of its embedded
    // PNG.
    struct SourcePicture
    {
        const char* speakerName;
        const char* data;
        int size;
    };

// Turns the name into a string literal and pastes it into the binary-data symbol names, so B gives
// "B", ChannelSource_B_png and ChannelSource_B_pngSize.
#define ZOZAVODI_SOURCE_PICTURE(name)                                                                                  \
    {                                                                                                                  \
#name, BinaryData::ChannelSource_##name##_png, BinaryData::ChannelSource_##name##_pngSize                      \
    }

    // Entries are matched by equality with the table's names, so each name here must be spelled
    // exactly as it is in the speaker table.
    const SourcePicture sourcePictures[] = {
        ZOZAVODI_SOURCE_PICTURE (B),   ZOZAVODI_SOURCE_PICTURE (BFC), ZOZAVODI_SOURCE_PICTURE (BFL),
        ZOZAVODI_SOURCE_PICTURE (BFR), ZOZAVODI_SOURCE_PICTURE (BRL), ZOZAVODI_SOURCE_PICTURE (BRR),
        ZOZAVODI_SOURCE_PICTURE (C),   ZOZAVODI_SOURCE_PICTURE (L),   ZOZAVODI_SOURCE_PICTURE (LC),
        ZOZAVODI_SOURCE_PICTURE (Ls),  ZOZAVODI_SOURCE_PICTURE (Lw),  ZOZAVODI_SOURCE_PICTURE (R),
        ZOZAVODI_SOURCE_PICTURE (RC),  ZOZAVODI_SOURCE_PICTURE (Rs),  ZOZAVODI_SOURCE_PICTURE (Rw),
        ZOZAVODI_SOURCE_PICTURE (SL),  ZOZAVODI_SOURCE_PICTURE (SR),  ZOZAVODI_SOURCE_PICTURE (TB),
        ZOZAVODI_SOURCE_PICTURE (TBL), ZOZAVODI_SOURCE_PICTURE (TBR), ZOZAVODI_SOURCE_PICTURE (TFC),
        ZOZAVODI_SOURCE_PICTURE (TFL), ZOZAVODI_SOURCE_PICTURE (TFR), ZOZAVODI_SOURCE_PICTURE (TRL),
        ZOZAVODI_SOURCE_PICTURE (TRR), ZOZAVODI_SOURCE_PICTURE (TSL), ZOZAVODI_SOURCE_PICTURE (TSR),
        ZOZAVODI_SOURCE_PICTURE (Top),
    };

#undef ZOZAVODI_SOURCE_PICTURE
} // namespace

ChannelSourceComponent::ChannelSourceComponent (int key)
{
    // The picture is rescaled once here, so each paint only draws the small copy.
    setImage (getImageForChannelType (key).rescaled (imageSize, imageSize, juce::Graphics::mediumResamplingQuality),
              juce::RectanglePlacement::stretchToFit);
    setBufferedToImage (true);
}

juce::Image ChannelSourceComponent::getImageForChannelType (int key)
{
    const auto speaker = getSpeakerTable().find (key);
    // Any nonzero value of the LFE flag counts as LFE and gives no picture.
    if (speaker == getSpeakerTable().end() || speaker->second.isLfe != 0)
        return {};

    // A linear search: a speaker that is in the table but has no row here falls through to the
    // empty image.
    for (const auto& picture : sourcePictures)
        if (speaker->second.name == picture.speakerName)
            return juce::ImageCache::getFromMemory (picture.data, picture.size);
    return {};
}
} // namespace zozavodi
