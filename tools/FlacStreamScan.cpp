#include "FlacStreamScan.h"

#include <FLAC/stream_decoder.h>
#include <memory>

namespace zozavodi
{
namespace
{
    FLAC__StreamDecoderWriteStatus
    countFrame (const FLAC__StreamDecoder*, const FLAC__Frame* frame, const FLAC__int32* const[], void* result)
    {
        static_cast<FlacStreamScan::Result*> (result)->frameSamples += frame->header.blocksize;
        return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
    }

    void readStreamInfo (const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* result)
    {
        if (metadata->type == FLAC__METADATA_TYPE_STREAMINFO)
            static_cast<FlacStreamScan::Result*> (result)->headerSamples =
                static_cast<juce::int64> (metadata->data.stream_info.total_samples);
    }

    // A frame that fails its checksum is still given, as zeros; a frame the file ends inside is not.
    void ignoreError (const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

    struct DecoderDeleter
    {
        void operator() (FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete (decoder); }
    };
} // namespace

FlacStreamScan::Result FlacStreamScan::of (const juce::File& file)
{
    Result result;
    const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder (FLAC__stream_decoder_new());
    if (decoder == nullptr ||
        FLAC__stream_decoder_init_file (
            decoder.get(), file.getFullPathName().toRawUTF8(), countFrame, readStreamInfo, ignoreError, &result) !=
            FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return result;
    result.opened = true;
    // It stops at the end of the file, or where the file stops making sense: either way the
    // frames before are all there is.
    FLAC__stream_decoder_process_until_end_of_stream (decoder.get());
    FLAC__stream_decoder_finish (decoder.get());
    return result;
}
} // namespace zozavodi
