/*
 * Drives the plug-in through its raw VST3 IAudioProcessor with hand-built ProcessData, so the host
 * side controls declared channel counts, block lengths, setups and threads. HostBlock owns buffers
 * with two extra marker channels in each direction, so any write beyond what the host declared
 * shows up. runThroughTheInterface creates an instance, sets a bus layout, prepares it and
 * processes 24 blocks. The state tests build byte streams with PrivateData, wrap them with
 * stateWithTrailer, and read back a marker with savedIsAdvanced to know each restore landed. Other
 * tests cover fades, refused setups and two instances reactivated on their own threads.
 */
#include "support/PluginHost.h"
#include "support/SavedStateBlock.h"
#include "tools/HostedVst3Component.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <numeric>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <string>
#include <thread>
#include <vector>

namespace vst = Steinberg::Vst;

namespace
{
constexpr double rate = 48000.0;
constexpr int preparedBlock = 512;
// Marker value outside the range of any input, so a write by the plug-in into a buffer it must
// leave alone is visible.
constexpr float untouched = 9.0f;

// Returns null if no VST3 component is found or it does not give an IAudioProcessor. release drops
// the reference that queryInterface added.
vst::IAudioProcessor* audioProcessorOf (juce::AudioPluginInstance& instance)
{
    auto* component = zozavodi::hostedVst3Component (instance);
    void* processor = nullptr;
    if (component == nullptr ||
        component->queryInterface (vst::IAudioProcessor::iid, &processor) != Steinberg::kResultOk)
        return nullptr;
    // The instance keeps its own reference for as long as we use this one.
    static_cast<vst::IAudioProcessor*> (processor)->release();
    return static_cast<vst::IAudioProcessor*> (processor);
}

/** Host-side buffers for one main bus each way. Every channel array holds two more channels than
    the host declares, filled with a marker the plug-in must never touch. */
struct HostBlock
{
    // The pointer arrays span every channel, including the two spares, while each bus declares
    // only the host's count. The pointers stay valid because in and out are never resized after
    // this.
    HostBlock (int inputs, int outputs, int numSamples)
        : samples (numSamples)
        , in (static_cast<size_t> (inputs + 2), std::vector<float> (static_cast<size_t> (numSamples), untouched))
        , out (static_cast<size_t> (outputs + 2), std::vector<float> (static_cast<size_t> (numSamples), untouched))
    {
        for (auto& channel : in)
            inPointers.push_back (channel.data());
        for (auto& channel : out)
            outPointers.push_back (channel.data());
        inBus.numChannels = inputs;
        inBus.channelBuffers32 = inPointers.data();
        outBus.numChannels = outputs;
        outBus.channelBuffers32 = outPointers.data();
    }

    /** A 440 Hz sine of 0.5 on the first host input, full-scale DC on any further declared one. */
    void fillInputs (int blockIndex)
    {
        // The sine's time runs on across blocks. Block 1 starts at 512/48000 s, so the waveform
        // has no jump at block boundaries.
        for (int c = 0; c < inBus.numChannels; ++c)
            for (int i = 0; i < samples; ++i)
            {
                const auto t = static_cast<double> (blockIndex * samples + i) / rate;
                in[static_cast<size_t> (c)][static_cast<size_t> (i)] =
                    c == 0 ? static_cast<float> (0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * t))
                           : 1.0f;
            }
        // Declared outputs are reset to the marker before each block, so afterwards they show only
        // what this block wrote. The spare channels keep the marker from construction.
        for (int c = 0; c < outBus.numChannels; ++c)
            std::fill (out[static_cast<size_t> (c)].begin(), out[static_cast<size_t> (c)].end(), untouched);
    }

    // Sends one input bus and one output bus of 32-bit samples in realtime mode. Every other field
    // keeps ProcessData's default.
    Steinberg::tresult process (vst::IAudioProcessor& processor)
    {
        vst::ProcessData data;
        data.processMode = vst::kRealtime;
        data.symbolicSampleSize = vst::kSample32;
        data.numSamples = samples;
        data.numInputs = 1;
        data.inputs = &inBus;
        data.numOutputs = 1;
        data.outputs = &outBus;
        return processor.process (data);
    }

    // RMS over the whole channel, spare channels included, computed in double.
    float rms (int channel) const
    {
        double sum = 0.0;
        for (const auto s : out[static_cast<size_t> (channel)])
            sum += static_cast<double> (s) * s;
        return static_cast<float> (std::sqrt (sum / samples));
    }

    bool outputIs (int channel, float value) const
    {
        const auto& samplesOut = out[static_cast<size_t> (channel)];
        // Exact equality, so the value must be exactly the marker or exactly zero.
        return std::all_of (samplesOut.begin(), samplesOut.end(), [value] (float s) { return s == value; });
    }

    int samples;
    std::vector<std::vector<float>> in, out;
    std::vector<float*> inPointers, outPointers;
    vst::AudioBusBuffers inBus, outBus;
};

struct Wiring
{
    // busIn and busOut are the layout set on the plug-in. hostIn and hostOut are the channel
    // counts declared in ProcessData.
    int busIn, busOut, hostIn, hostOut;
};

// Lets SCOPED_TRACE and assertion messages print a wiring.
std::ostream& operator<< (std::ostream& stream, const Wiring& w)
{
    return stream << "bus " << w.busIn << "/" << w.busOut << ", host " << w.hostIn << "/" << w.hostOut;
}

/** Runs a fresh instance for a quarter of a second through the VST3 interface; the last block. */
std::unique_ptr<HostBlock> runThroughTheInterface (const Wiring& wiring)
{
    // 24 blocks of 512 samples is 12288 samples, or 0.256 s at 48 kHz.
    auto instance = PluginHost::createInstance (rate, preparedBlock);
    EXPECT_NE (instance, nullptr);
    if (instance == nullptr)
        return nullptr;
    // A refused layout is reported but does not stop the run.
    EXPECT_TRUE (PluginHost::setLayout (*instance, wiring.busIn, wiring.busOut)) << wiring;
    instance->prepareToPlay (rate, preparedBlock);
    auto* processor = audioProcessorOf (*instance);
    EXPECT_NE (processor, nullptr);
    if (processor == nullptr)
        return nullptr;

    auto block = std::make_unique<HostBlock> (wiring.hostIn, wiring.hostOut, preparedBlock);
    for (int b = 0; b < 24; ++b)
    {
        block->fillInputs (b);
        EXPECT_EQ (block->process (*processor), Steinberg::kResultTrue);
    }
    // The returned block owns its buffers, so it stays readable after the instance is released.
    instance->releaseResources();
    return block;
}
} // namespace

TEST (Vst3Client, HostChannelCountsThatDifferFromTheBusLayoutStillCarryTheSignal)
{
    // Some hosts declare the bus's default width on a bus they have set narrower (a mono track
    // declaring 2 channels on a mono bus), or fewer channels than the bus has.
    const Wiring cases[] = {
        {1, 1, 2, 2},
        {1, 1, 2, 1},
        {1, 1, 1, 2},
        {1, 2, 2, 2},
        {2, 2, 2, 1},
        {2, 2, 1, 2},
    };

    for (const auto& wiring : cases)
    {
        SCOPED_TRACE (::testing::PrintToString (wiring));
        // The reference run declares exactly the bus widths, giving the levels a correctly
        // declared host would get.
        const auto reference = runThroughTheInterface ({wiring.busIn, wiring.busOut, wiring.busIn, wiring.busOut});
        const auto block = runThroughTheInterface (wiring);
        ASSERT_TRUE (reference != nullptr && block != nullptr);
        // Without signal in the reference, the comparisons below would prove nothing.
        ASSERT_GT (reference->rms (0), 0.01f);

        // Host channels the bus has carry what they carry with matching counts. A missing host
        // input is silence, so with fewer inputs only a signal is asked for.
        for (int c = 0; c < std::min (wiring.busOut, wiring.hostOut); ++c)
        {
            // When the host declares at least the bus's inputs, every input the plug-in reads is
            // fed, so the levels must match the reference. With {2,2,1,2}, only the sine reaches
            // the plug-in.
            if (wiring.hostIn >= wiring.busIn)
                EXPECT_NEAR (block->rms (c), reference->rms (c), 1.0e-4f) << "channel " << c;
            else
                EXPECT_GT (block->rms (c), 0.01f) << "channel " << c;
        }
        // Declared host channels beyond the bus are silenced; what the host did not declare is
        // never touched.
        for (int c = wiring.busOut; c < wiring.hostOut; ++c)
            EXPECT_TRUE (block->outputIs (c, 0.0f)) << "channel " << c;
        // These are the two spare channels past the host's declared outputs.
        for (int c = wiring.hostOut; c < wiring.hostOut + 2; ++c)
            EXPECT_TRUE (block->outputIs (c, untouched)) << "channel " << c;
    }
}

TEST (Vst3Client, ABlockLongerThanPreparedIsSilencedNotOverrun)
{
    auto instance = PluginHost::createInstance (rate, preparedBlock);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (PluginHost::setLayout (*instance, 2, 2));
    instance->prepareToPlay (rate, preparedBlock);
    auto* processor = audioProcessorOf (*instance);
    ASSERT_NE (processor, nullptr);

    // Under the address sanitizer, copying this block into the client's scratch buffer is a heap
    // overflow.
    HostBlock block (2, 2, preparedBlock * 4);
    // 2048 samples is four times the prepared maximum of 512.
    block.fillInputs (0);
    block.process (*processor);
    EXPECT_TRUE (block.outputIs (0, 0.0f));
    EXPECT_TRUE (block.outputIs (1, 0.0f));
    // Channel 2 is the first spare output, which must still hold the marker.
    EXPECT_TRUE (block.outputIs (2, untouched));

    // Blocks of the prepared length play on.
    HostBlock normal (2, 2, preparedBlock);
    // Eight normal blocks after the oversized one show that the instance was not left silenced.
    for (int b = 0; b < 8; ++b)
    {
        normal.fillInputs (b);
        normal.process (*processor);
    }
    EXPECT_GT (normal.rms (0), 0.01f);
    instance->releaseResources();
}

namespace
{
/** The wrapper's private data, written as the framework's value-tree stream is, item by item, so
    that counts and sizes can say anything. */
struct PrivateData
{
    // JUCE's writeString writes the UTF-8 text followed by a terminating zero byte.
    PrivateData& text (const char* s)
    {
        out.writeString (s);
        return *this;
    }
    PrivateData& count (int n)
    {
        // JUCE's compressed int begins with a byte giving how many value bytes follow. A raw bytes
        // call can therefore fake one with any length or sign.
        out.writeCompressedInt (n);
        return *this;
    }
    PrivateData& bytes (std::initializer_list<int> values)
    {
        // Raw bytes with no framing, so a case can write exactly the bytes it wants.
        for (const auto b : values)
            out.writeByte (static_cast<char> (b));
        return *this;
    }
    // A value of byte length 1 whose single byte is 2 for true and 3 for false.
    PrivateData& boolean (bool value) { return bytes ({1, 1, value ? 2 : 3}); }
    PrivateData& padTo (size_t size)
    {
        // Pads with 'x' to a total size, so a huge claimed count meets more bytes instead of
        // ending the stream at once.
        while (out.getDataSize() < size)
            out.writeByte ('x');
        return *this;
    }

    juce::MemoryOutputStream out;
};

/** A component state: our block with `marker` as its "isAdvanced", then the trailer around `data`. */
juce::MemoryBlock stateWithTrailer (const juce::String& marker, const juce::MemoryBlock& data)
{
    // The marker put into the config is what tells one restore apart from the next.
    const auto config = "<ConfigState isAdvanced=\"" + marker + "\" isDark=\"0\"/>";
    auto state = makeBlock ("1.10.0", &config, nullptr);
    {
        juce::MemoryOutputStream out (state, true);
        out.writeInt64 (0);
        out.write (data.getData(), data.getSize());
        out.writeInt64 (static_cast<juce::int64> (data.getSize()));
        out << "JUCEPrivateData";
    }
    return state;
}

// Gives an empty string if the state is not binary XML or its ConfigState attribute does not
// parse.
juce::String savedIsAdvanced (juce::AudioPluginInstance& instance)
{
    const auto state = PluginHost::getComponentState (instance);
    const auto element = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    const auto config = element != nullptr ? juce::parseXML (element->getStringAttribute ("ConfigState")) : nullptr;
    return config != nullptr ? config->getStringAttribute ("isAdvanced") : juce::String();
}
} // namespace

// The wrapper keeps the host's bypass in the trailer's private tree. Whatever that tree claims,
// our block is restored and the tree is either read as it stands or ignored whole.
TEST (Vst3Client, CraftedPrivateDataInTheStateTrailerIsReadOrIgnoredWhole)
{
    auto instance = PluginHost::createInstance();
    ASSERT_NE (instance, nullptr);
    auto* bypass = instance->getBypassParameter();
    ASSERT_NE (bypass, nullptr);

    int markers = 0;
    // Each call uses a new marker, so the wait succeeds only once this restore has landed. It
    // returns false if the marker never shows up.
    const auto restore = [&] (const juce::MemoryBlock& data) -> bool
    {
        const auto marker = "marker" + juce::String (++markers);
        PluginHost::setComponentState (*instance, stateWithTrailer (marker, data));
        return PluginHost::waitUntil ([&] { return savedIsAdvanced (*instance) == marker; });
    };
    // The tree is the name, one property "Bypass" with a boolean, and no children.
    const auto privateTree = [] (bool bypassed)
    {
        PrivateData data;
        data.text ("JUCEPrivateData").count (1).text ("Bypass").boolean (bypassed).count (0);
        return data.out.getMemoryBlock();
    };

    // What the framework writes is read, and so is a richer tree of the same form.
    ASSERT_TRUE (restore (privateTree (true)));
    EXPECT_EQ (bypass->getValue(), 1.0f);
    ASSERT_TRUE (restore (privateTree (false)));
    EXPECT_EQ (bypass->getValue(), 0.0f);
    {
        // Every value is preceded by its byte length. "Note" is 6 bytes, a type byte and the five
        // letters, and "List" is 9 bytes. The last line adds one child with no properties and no
        // children.
        PrivateData rich;
        rich.text ("JUCEPrivateData").count (3).text ("Bypass").boolean (true);
        rich.text ("Note").count (6).bytes ({5, 'h', 'e', 'l', 'l', 'o'});
        rich.text ("List").count (9).bytes ({7, 1, 2, 1, 1, 2, 1, 1, 3});
        rich.count (1).text ("Child").count (0).count (0);
        ASSERT_TRUE (restore (rich.out.getMemoryBlock()));
        EXPECT_EQ (bypass->getValue(), 1.0f);
    }

    struct Case
    {
        const char* name;
        juce::MemoryBlock data;
    };
    // Writes the tree's name and lets each case write everything after it.
    const auto tree = [] (const std::function<void (PrivateData&)>& fill)
    {
        PrivateData data;
        data.text ("JUCEPrivateData");
        fill (data);
        return data.out.getMemoryBlock();
    };
    // The name takes 16 bytes (15 letters and a zero), so byte 16 is the size byte of count(1).
    // Flipping bit 1 turns it from 1 into 3.
    auto sizeByteFlipped = privateTree (false);
    static_cast<char*> (sizeByteFlipped.getData())[16] ^= 0x02;
    auto cutShort = privateTree (false);
    // Dropping the last two bytes ends the stream before the tree is complete.
    cutShort.setSize (cutShort.getSize() - 2);
    auto withJunkAfter = privateTree (false);
    withJunkAfter.append ("junk", 4);

    // Each tree claims sizes, counts, depths or text that the stream does not back up, or that is
    // huge or malformed.
    const Case cases[] = {
        {"2^28 properties claimed", tree ([] (PrivateData& d) { d.count (1 << 28).padTo (29); })},
        {"2^31-1 properties claimed", tree ([] (PrivateData& d) { d.count (0x7fffffff).padTo (29); })},
        {"2^31-1 children claimed", tree ([] (PrivateData& d) { d.count (0).count (0x7fffffff).padTo (29); })},
        {"a negative count", tree ([] (PrivateData& d) { d.count (-3).padTo (29); })},
        {"a count of five bytes",
         tree (
             [] (PrivateData& d) {
                 // A size byte of 5 followed by five bytes.
                 d.bytes ({5, 1, 0, 0, 0, 0}).padTo (29);
             })},
        {"a value of 2^31-1 bytes",
         tree ([] (PrivateData& d) { d.count (1).text ("Bypass").count (0x7fffffff).bytes ({8}).padTo (40); })},
        {"an array of 2^31-1 elements",
         tree ([] (PrivateData& d) { d.count (1).text ("Bypass").count (6).bytes ({7}).count (0x7fffffff); })},
        {"a boolean that claims more bytes",
         tree (
             [] (PrivateData& d) {
                 d.count (1).text ("Bypass").bytes ({1, 3, 3, 0, 0}).count (0);
             })},
        {"an empty name", tree ([] (PrivateData& d) { d.count (1).bytes ({0}).boolean (false).count (0); })},
        {"the count's size byte flipped", sizeByteFlipped},
        {"cut short", cutShort},
        {"junk after the tree", withJunkAfter},
        {"nested 100,000 deep",
         tree (
             [] (PrivateData& d)
             {
                 // Each level is named "a" with no properties and one child, and the innermost
                 // level has no children.
                 d.count (0).count (1);
                 for (int i = 0; i < 100000; ++i)
                     d.text ("a").count (0).count (1);
                 d.text ("a").count (0).count (0);
             })},
        {"an array nested 100,000 deep",
         tree (
             [] (PrivateData& d)
             {
                 d.count (1).text ("Bypass");
                 for (int i = 0; i < 100000; ++i)
                     d.bytes ({4, 0xff, 0xff, 0xff, 0x7f, 7, 1, 1}); // a size of 2^31-1, an array of one
                 d.bytes ({0}).count (0);
             })},
        {"a text of invalid UTF-8",
         tree (
             [] (PrivateData& d) {
                 d.count (1).text ("Bypass").count (6).bytes ({5, 0x8c, 0x89, 0x8a, 0xfb, 0xf0}).count (0);
             })},
        {"a text cut short inside a character",
         tree (
             [] (PrivateData& d) {
                 d.count (1).text ("Bypass").count (3).bytes ({5, 'a', 0xe2}).count (0);
             })},
        {"a text with a zero inside",
         tree (
             [] (PrivateData& d) {
                 d.count (1).text ("Bypass").count (4).bytes ({5, '1', 0, 0xf0}).count (0);
             })},
        {"a property repeated with empty binary values",
         tree (
             [] (PrivateData& d) {
                 d.count (2).text ("Bypass").bytes ({1, 8}).text ("Bypass").bytes ({1, 8}).count (0);
             })},
        {"an array of 2^20 empty elements",
         tree (
             [] (PrivateData& d)
             {
                 constexpr int elements = 1 << 20;
                 // The value length is 1 + 4 + 2^20: one type byte, four bytes for the compressed
                 // count (a size byte plus three bytes for 2^20), and one zero byte per element.
                 d.count (1).text ("Bypass").count (1 + 4 + elements).bytes ({7}).count (elements);
                 for (int i = 0; i < elements; ++i)
                     d.bytes ({0});
                 d.count (0);
             })},
        {"100,000 distinct property names",
         tree (
             [] (PrivateData& d)
             {
                 // 100001 properties: "Bypass" followed by p0 to p99999.
                 d.count (100001).text ("Bypass").boolean (false);
                 for (int i = 0; i < 100000; ++i)
                     d.text (("p" + std::to_string (i)).c_str()).boolean (false);
                 d.count (0);
             })},
    };

    for (const auto& c : cases)
    {
        // Each case starts from bypass on, so any tree that reset or overwrote the bypass shows as
        // a change.
        ASSERT_TRUE (restore (privateTree (true)));
        ASSERT_EQ (bypass->getValue(), 1.0f);
        // Our block must still be restored whatever the tree holds.
        EXPECT_TRUE (restore (c.data)) << c.name;
        EXPECT_EQ (bypass->getValue(), 1.0f) << c.name;
    }
}

TEST (Vst3Client, EveryPreparationFadesTheOutputInFromMinus48DecibelsOverFiftyMilliseconds)
{
    // A bounce straight after a project is loaded: the host prepares and processes at once, with
    // no time for the plug-in's message thread to run in between. The graph is there from the
    // first block, which starts the fade from -48 dB; every later preparation starts it again.
    constexpr int blockSize = 48; // 1 ms
    // 2400 samples is 50 ms at 48 kHz.
    constexpr int fadeSamples = 2400;
    for (const auto output : {"Mono", "Stereo"})
    {
        SCOPED_TRACE (output);
        auto instance = PluginHost::createInstance (rate, preparedBlock);
        ASSERT_NE (instance, nullptr);
        auto* config = PluginHost::findParameter (*instance, "OutputChannelConfig");
        config->setValueNotifyingHost (config->getValueForText (output));
        // Waits for the output change to take effect before the preparations begin.
        ASSERT_TRUE (PluginHost::waitUntil ([&] { return config->getCurrentValueAsText() == output; }));

        // The second preparation checks that the fade starts over.
        for (int preparation = 0; preparation < 2; ++preparation)
        {
            SCOPED_TRACE ("preparation " + std::to_string (preparation + 1));
            instance->prepareToPlay (rate, preparedBlock);
            auto* processor = audioProcessorOf (*instance);
            ASSERT_NE (processor, nullptr);

            // A constant input, so that the output follows the fade's gain alone.
            HostBlock block (2, 2, blockSize);
            std::vector<float> envelope;
            // 80 blocks of 48 samples is 3840 samples, past the end of the 2400-sample fade.
            for (int b = 0; b < 80; ++b)
            {
                for (int c = 0; c < 2; ++c)
                    std::fill (
                        block.in[static_cast<size_t> (c)].begin(), block.in[static_cast<size_t> (c)].end(), 0.5f);
                block.process (*processor);
                for (const auto sample : block.out[0])
                    envelope.push_back (std::abs (sample));
            }
            instance->releaseResources();

            // The last sample is the full-gain reference that every level is taken relative to.
            const auto settled = envelope.back();
            ASSERT_GT (settled, 0.01f);
            const auto levelDb = [&] (size_t i)
            { return juce::Decibels::gainToDecibels (envelope[i] / settled, -200.0f); };
            // The fade is linear in decibels: -48 dB at sample 0, -36 at 600, -24 at 1200 and 0 at
            // 2400, which is 12 dB every 600 samples.
            EXPECT_NEAR (levelDb (0), -48.0f, 0.1f);
            EXPECT_NEAR (levelDb (fadeSamples / 4), -36.0f, 0.1f);
            EXPECT_NEAR (levelDb (fadeSamples / 2), -24.0f, 0.1f);
            EXPECT_NEAR (levelDb (fadeSamples), 0.0f, 0.01f);
            // No sample may fall below the one before it by more than a relative 1e-5.
            for (size_t i = 1; i < envelope.size(); ++i)
                ASSERT_GE (envelope[i], envelope[i - 1] * (1.0f - 1.0e-5f)) << "sample " << i;
        }
    }
}

TEST (Vst3Client, SetupsNoHostShouldSendAreRefusedAndTheNextActivationPlays)
{
    auto instance = PluginHost::createInstance (rate, preparedBlock);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (PluginHost::setLayout (*instance, 2, 2));
    instance->prepareToPlay (rate, preparedBlock);
    auto* component = zozavodi::hostedVst3Component (*instance);
    auto* processor = audioProcessorOf (*instance);
    ASSERT_TRUE (component != nullptr && processor != nullptr);

    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double sampleRate;
        int maxBlock;
    };
    // These are negative, zero, NaN, infinite, tiny and huge sample rates, and zero, negative and
    // maximal block sizes.
    const Case cases[] = {{-48000.0, preparedBlock},
                          {0.0, preparedBlock},
                          {nan, preparedBlock},
                          {inf, preparedBlock},
                          {0.001, preparedBlock},
                          {1.0e-300, preparedBlock},
                          {1.0e300, preparedBlock},
                          {rate, 0},
                          {rate, -1},
                          {rate, std::numeric_limits<int>::max()}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.sampleRate) + " Hz, " + juce::String (c.maxBlock));
        // setupProcessing is called while the component is inactive.
        component->setActive (false);
        vst::ProcessSetup setup{vst::kRealtime, vst::kSample32, c.maxBlock, c.sampleRate};
        EXPECT_EQ (processor->setupProcessing (setup), Steinberg::kResultFalse);

        // The refused setup left the previous one in place.
        EXPECT_EQ (component->setActive (true), Steinberg::kResultOk);
        processor->setProcessing (true);
        // The block length is the prepared maximum from the earlier setup, which the refused setup
        // must not have changed.
        HostBlock block (2, 2, preparedBlock);
        // Stays true only if every output sample on both channels is finite.
        bool finite = true;
        for (int b = 0; b < 24; ++b)
        {
            block.fillInputs (b);
            block.process (*processor);
            for (int channel = 0; channel < 2; ++channel)
                for (const auto sample : block.out[static_cast<size_t> (channel)])
                    finite = finite && std::isfinite (sample);
        }
        processor->setProcessing (false);
        EXPECT_TRUE (finite);
        EXPECT_GT (block.rms (0), 0.01f);
    }
    instance->releaseResources();
}

TEST (Vst3Client, TwoInstancesReactivatedOnTheirOwnThreadsWhileTheMessageThreadRuns)
{
    // What a DAW does at the start of an export: each instance is deactivated, set up again and
    // reactivated on the thread that processes it, then processes at once, while the plug-in's
    // message thread carries on. Arrangements change between rounds, and the host keeps declaring
    // two channels whatever the arrangement. Under the address sanitizer any write into memory
    // that preparation freed is reported.
    constexpr int rounds = 150;
    std::vector<std::unique_ptr<juce::AudioPluginInstance>> instances;
    for (int i = 0; i < 2; ++i)
    {
        instances.push_back (PluginHost::createInstance (rate, preparedBlock));
        ASSERT_NE (instances.back(), nullptr);
        // The two instances get different output configurations, normalised 0 and 0.5.
        PluginHost::findParameter (*instances.back(), "OutputChannelConfig")
            ->setValueNotifyingHost (i == 0 ? 0.0f : 0.5f);
        instances.back()->prepareToPlay (rate, preparedBlock);
    }

    // Shared by both worker threads, so they are atomic.
    std::atomic<int> finished{0}, badSamples{0};
    const auto run = [&] (juce::AudioPluginInstance& instance, int seed)
    {
        auto* component = zozavodi::hostedVst3Component (instance);
        auto* processor = audioProcessorOf (instance);
        juce::Random random (seed);
        const int sizes[] = {64, 256, 512, 1024};
        for (int round = 0; round < rounds; ++round)
        {
            // The maximum block changes each round, across sizes from 64 to 1024.
            const auto maxBlock = sizes[random.nextInt (4)];
            component->setActive (false);
            // The same arrangement is used for input and output, while HostBlock below still
            // declares two channels each way.
            vst::SpeakerArrangement arrangement = random.nextBool() ? vst::SpeakerArr::kMono : vst::SpeakerArr::kStereo;
            processor->setBusArrangements (&arrangement, 1, &arrangement, 1);
            // The process mode alternates between offline and realtime from round to round.
            vst::ProcessSetup setup{round % 2 == 0 ? vst::kOffline : vst::kRealtime, vst::kSample32, maxBlock, rate};
            // The result is ignored, so a refused setup or arrangement does not fail this test.
            processor->setupProcessing (setup);
            component->setActive (true);
            processor->setProcessing (true);

            HostBlock block (2, 2, maxBlock);
            for (int b = 0; b < 6; ++b)
            {
                block.fillInputs (b);
                block.process (*processor);
                for (int c = 0; c < 2; ++c)
                    for (const auto s : block.out[static_cast<size_t> (c)])
                        if (! std::isfinite (s) || std::abs (s) > 2.0f)
                            ++badSamples;
            }
            processor->setProcessing (false);
        }
        ++finished;
    };

    std::thread first (run, std::ref (*instances[0]), 1);
    std::thread second (run, std::ref (*instances[1]), 2);
    // The main thread waits here, with a limit of 120000, until both workers report finishing.
    PluginHost::waitUntil ([&] { return finished.load() == 2; }, 120000);
    // Both threads are joined even if the wait gave up.
    first.join();
    second.join();
    EXPECT_EQ (badSamples.load(), 0);

    for (auto& instance : instances)
        instance->releaseResources();
}
