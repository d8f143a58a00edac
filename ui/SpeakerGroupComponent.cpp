/*
 * Builds and lays out the loudspeaker icons of one output configuration. createSpeakers clears the
 * old children. It then adds either a single headphone for the binaural id, or one
 * SpeakerComponent per position and table key, stacked by height band. resized places each icon at
 * its room position mapped to relative coordinates. speakers and positions are filled in the same
 * loop and read by the same index in resized.
 */
#include "ui/SpeakerGroupComponent.h"

#include "core/ChannelConfigs.h"
#include "ui/RoomMapping.h"

#include <cmath>

namespace zozavodi
{
namespace
{
    // Height bands: lower, at ear height, upper.
    int heightBand (double z)
    {
        // Uses the same plus-or-minus 0.01 thresholds as the icon choice, so the stacking order
        // agrees with the picture each loudspeaker shows.
        if (z > 0.01)
            return 2;
        if (z < -0.01)
            return 0;
        return 1;
    }
} // namespace

SpeakerGroupComponent::SpeakerGroupComponent (int outputConfigId)
    : configId (outputConfigId)
{
    setInterceptsMouseClicks (false, false);
}

SpeakerGroupComponent::~SpeakerGroupComponent()
{
    deleteSpeakers();
}

void SpeakerGroupComponent::deleteSpeakers()
{
    removeAllChildren();
    speakers.clear();
    positions.clear();
}

void SpeakerGroupComponent::createSpeakers()
{
    deleteSpeakers();

    if (configId == ChannelConfigId::binaural)
    {
        speakers.push_back (std::make_unique<SpeakerComponent> (0.0f, -1, true));
        addAndMakeVisible (*speakers.back());
        // Lays the headphone out immediately, since adding a child does not resize the parent.
        resized();
        return;
    }

    const auto row = getChannelConfigTable().find (configId);
    if (row == getChannelConfigTable().end() || isAmbisonic (configId))
        return;

    positions = getSpeakerPositions (configId);
    const auto& keys = row->second.speakerIds;
    // Stops at the shorter of the two lists, so extra positions or keys are dropped rather than
    // paired with nothing.
    for (size_t i = 0; i < positions.size() && i < keys.size(); ++i)
    {
        const auto& position = positions[i];
        // atan2(x, y) measures from the +y axis toward +x. A loudspeaker at x 0, y 1 gets 0, and
        // one at x 1, y 0 gets pi/2.
        const auto azimuth = static_cast<float> (std::atan2 (position.x, position.y));
        // Seen from above, higher loudspeakers lie in front of lower ones; within a band they keep
        // their channel order.
        const auto band = heightBand (position.z);
        // Counts earlier loudspeakers in the same or a lower band, then inserts at that index. For
        // example, bands 2, 1, 1 give indices 0, 0, 1, leaving the upper loudspeaker as the last
        // child, drawn on top.
        int zOrder = 0;
        for (size_t j = 0; j < i; ++j)
            if (heightBand (positions[j].z) <= band)
                ++zOrder;
        speakers.push_back (std::make_unique<SpeakerComponent> (azimuth, keys[i], false));
        addAndMakeVisible (*speakers.back(), zOrder);
    }
    resized();
}

void SpeakerGroupComponent::resized()
{
    const auto width = static_cast<double> (getWidth());
    const auto height = static_cast<double> (getHeight());

    if (configId == ChannelConfigId::binaural)
    {
        for (auto& headphone : speakers)
        {
            headphone->setSize (static_cast<int> (width * headphoneSize), static_cast<int> (height * headphoneSize));
            headphone->setCentreRelative (0.5f, headphoneCentreY);
        }
        return;
    }

    for (size_t i = 0; i < speakers.size(); ++i)
    {
        const auto centre = roomToRelative (positions[i].x, positions[i].y);
        speakers[i]->setSize (static_cast<int> (width * speakerSize), static_cast<int> (height * speakerSize));
        speakers[i]->setCentreRelative (static_cast<float> (centre.x), static_cast<float> (centre.y));
    }
}
} // namespace zozavodi
