/*
 * Binds each of the eight cube channels to the embedded WAV data and byte size from which the
 * binaural renderer reads its responses.
 */
#include "engine/BinauralImpulseResponses.h"

#include <BinaryData.h>

namespace zozavodi
{
// Entries follow cube-channel order, each pairing a file's data with its size.
const std::array<EmbeddedResource, 8> binauralImpulseResponses{{
    {BinaryData::_01_FLb_wav, BinaryData::_01_FLb_wavSize},
    {BinaryData::_02_FRb_wav, BinaryData::_02_FRb_wavSize},
    {BinaryData::_03_RLb_wav, BinaryData::_03_RLb_wavSize},
    {BinaryData::_04_RRb_wav, BinaryData::_04_RRb_wavSize},
    {BinaryData::_05_FLt_wav, BinaryData::_05_FLt_wavSize},
    {BinaryData::_06_FRt_wav, BinaryData::_06_FRt_wavSize},
    {BinaryData::_07_RLt_wav, BinaryData::_07_RLt_wavSize},
    {BinaryData::_08_RRt_wav, BinaryData::_08_RRt_wavSize},
}};
} // namespace zozavodi
