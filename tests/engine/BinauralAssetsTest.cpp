/*
 * Checks the eight embedded binaural impulse-response WAV files, one per cube corner, held at
 * indices 0 to 7 of binauralImpulseResponses. A small little-endian RIFF walker lists each file's
 * chunks, so the header layout and the format fields can be compared byte by byte. JUCE's WAV
 * reader then confirms that the framework decodes each file as two-channel 32-bit float at 192
 * kHz, with the response near the start. Another case ties each table entry to the BinaryData
 * resource of the same file name. When a generator path is defined at build time, a last test runs
 * the generator and compares its output with the embedded bytes.
 */
#include "engine/BinauralImpulseResponses.h"

#include <BinaryData.h>
#include <cstring>
#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

using namespace zozavodi;

namespace
{
// Index i here names the file of table entry i, so the order must match binauralImpulseResponses.
const char* const fileNames[] = {
    "01_FLb.wav", "02_FRb.wav", "03_RLb.wav", "04_RRb.wav", "05_FLt.wav", "06_FRt.wav", "07_RLt.wav", "08_RRt.wav"};

// RIFF stores integers little-endian, so byte 0 is the lowest; reading through unsigned char keeps
// bytes above 0x7F from sign-extending.
std::uint32_t readU32 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return static_cast<std::uint32_t> (b[0]) | (static_cast<std::uint32_t> (b[1]) << 8) |
           (static_cast<std::uint32_t> (b[2]) << 16) | (static_cast<std::uint32_t> (b[3]) << 24);
}

std::uint16_t readU16 (const char* p)
{
    const auto* b = reinterpret_cast<const unsigned char*> (p);
    return static_cast<std::uint16_t> (b[0] | (b[1] << 8));
}

struct Chunk
{
    std::string id;
    std::uint32_t size;
    const char* body;
};

std::vector<Chunk> parseChunks (const EmbeddedResource& file)
{
    std::vector<Chunk> chunks;
    // Skips the 12-byte RIFF header ("RIFF", size, "WAVE"), so the first chunk header starts at
    // offset 12.
    const char* p = file.data + 12;
    const char* end = file.data + file.sizeInBytes;
    // Stops once fewer than 8 bytes remain for a chunk header.
    while (p + 8 <= end)
    {
        const auto size = readU32 (p + 4);
        chunks.push_back ({std::string (p, 4), size, p + 8});
        // Odd-sized chunks carry a pad byte. With sizes 28, 16, 4, 602 and 262144, the offsets run
        // 12, 48, 72, 84, 694, and the walk ends at 262846, the file size.
        p += 8 + size + (size & 1);
    }
    return chunks;
}
} // namespace

class BinauralAssets : public ::testing::TestWithParam<int>
{
};

TEST_P (BinauralAssets, ChunksAndFormatAreAsStated)
{
    const auto& file = binauralImpulseResponses[static_cast<size_t> (GetParam())];
    ASSERT_EQ (file.sizeInBytes, 262846);
    EXPECT_EQ (std::string (file.data, 4), "RIFF");
    // The RIFF size field counts everything after its own 8-byte header.
    EXPECT_EQ (readU32 (file.data + 4), 262846u - 8u);
    EXPECT_EQ (std::string (file.data + 8, 4), "WAVE");

    const auto chunks = parseChunks (file);
    const std::vector<std::pair<std::string, std::uint32_t>> expected{
        {"JUNK", 28}, {"fmt ", 16}, {"fact", 4}, {"bext", 602}, {"data", 262144}};
    ASSERT_EQ (chunks.size(), expected.size());
    for (size_t i = 0; i < chunks.size(); ++i)
    {
        EXPECT_EQ (chunks[i].id, expected[i].first) << "chunk " << i;
        EXPECT_EQ (chunks[i].size, expected[i].second) << "chunk " << i;
    }

    const char* fmt = chunks[1].body;
    EXPECT_EQ (readU16 (fmt), 3) << "IEEE float";
    EXPECT_EQ (readU16 (fmt + 2), 2);
    EXPECT_EQ (readU32 (fmt + 4), 192000u);
    // Byte rate is the rate times the block align of 8 (two channels of 4 bytes); the fact chunk's
    // 32768 frames times 8 gives the data size 262144.
    EXPECT_EQ (readU32 (fmt + 8), 192000u * 8u);
    EXPECT_EQ (readU16 (fmt + 12), 8);
    EXPECT_EQ (readU16 (fmt + 14), 32);
    EXPECT_EQ (readU32 (chunks[2].body), 32768u);
}

TEST_P (BinauralAssets, TheFrameworkReadsTwoChannelsAt192k)
{
    const auto& file = binauralImpulseResponses[static_cast<size_t> (GetParam())];
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (
        new juce::MemoryInputStream (file.data, static_cast<size_t> (file.sizeInBytes), false), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->lengthInSamples, 32768);
    EXPECT_EQ (reader->sampleRate, 192000.0);
    EXPECT_TRUE (reader->usesFloatingPointData);
    EXPECT_EQ (reader->bitsPerSample, 32u);

    // Both ears hold a response that starts near the beginning and fits well inside the frames.
    juce::AudioBuffer<float> samples (2, 32768);
    ASSERT_TRUE (reader->read (&samples, 0, 32768, 0, true, true));
    for (int ear = 0; ear < 2; ++ear)
    {
        EXPECT_GT (samples.getMagnitude (ear, 0, 1024), 0.0025f) << "ear " << ear;
        // Frames from 8192 on must be exactly zero, not merely quiet.
        EXPECT_EQ (samples.getMagnitude (ear, 8192, 32768 - 8192), 0.0f) << "ear " << ear;
    }
}

TEST_P (BinauralAssets, TableEntryIsTheEmbeddedFileOfItsCorner)
{
    const int index = GetParam();
    const auto& entry = binauralImpulseResponses[static_cast<size_t> (index)];
    int size = 0;
    // For example, "01_FLb.wav" becomes "_01_FLb_wav".
    const auto resourceName = juce::String ("_") + juce::String (fileNames[index]).replaceCharacter ('.', '_');
    // Compares pointers, so the table entry must point at the very resource and not at a copy.
    EXPECT_EQ (BinaryData::getNamedResource (resourceName.toRawUTF8(), size), entry.data);
    EXPECT_EQ (size, entry.sizeInBytes);
    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (resourceName.toRawUTF8()), fileNames[index]);
}

INSTANTIATE_TEST_SUITE_P (Corners, BinauralAssets, ::testing::Range (0, 8));

#ifdef DODARIR_BINAURAL_IR_GENERATOR
TEST (BinauralAssetGenerator, ReproducesTheCommittedFiles)
{
    // The temporary file's path is used as a fresh directory, which is removed at the end.
    const juce::TemporaryFile tempDir;
    const auto dir = tempDir.getFile();
    ASSERT_TRUE (dir.createDirectory());

    juce::ChildProcess generator;
    ASSERT_TRUE (generator.start (juce::StringArray{DODARIR_BINAURAL_IR_GENERATOR, dir.getFullPathName()}));
    const auto output = generator.readAllProcessOutput();
    // Waits up to 120 s; the exit code is only meaningful once the process has finished.
    ASSERT_TRUE (generator.waitForProcessToFinish (120000));
    ASSERT_EQ (generator.getExitCode(), 0u) << output;

    for (int i = 0; i < 8; ++i)
    {
        juce::MemoryBlock generated;
        ASSERT_TRUE (dir.getChildFile (fileNames[i]).loadFileAsData (generated)) << fileNames[i];
        const auto& committed = binauralImpulseResponses[static_cast<size_t> (i)];
        ASSERT_EQ (generated.getSize(), static_cast<size_t> (committed.sizeInBytes)) << fileNames[i];
        EXPECT_EQ (std::memcmp (generated.getData(), committed.data, generated.getSize()), 0) << fileNames[i];
    }
    dir.deleteRecursively();
}
#endif
