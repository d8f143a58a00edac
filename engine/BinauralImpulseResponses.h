#pragma once

#include <array>

namespace zozavodi
{
/** An embedded file: its first byte and its size. */
struct EmbeddedResource
{
    const char* data;
    int sizeInBytes;
};

/** The binaural renderer's eight head-related impulse-response pairs ("01_FLb.wav" to
    "08_RRt.wav"), entry i for cube channel i: WAV files, channel 0 the left ear, channel 1 the
    right ear. Filled in from the embedded assets when the library loads; read-only afterwards. */
extern const std::array<EmbeddedResource, 8> binauralImpulseResponses;
} // namespace zozavodi
