/*
 * Tests how the processor saves its state and restores it. A save wraps one single-line
 * PluginState element in the framework's binary block, and a restore reads it back; the element
 * holds a version and two nested documents as its ConfigState and ProcessorState attributes. The
 * helpers save, restore and parse blocks, patch their length field, and count tree redirects. The
 * restore helper also drains the message loop, because a restore from a thread other than the
 * message thread sets parameters at once but hands the configuration tree to the message thread
 * later. The tests cover round trips, parts left out or damaged, hostile and random blocks, bounds
 * on unknown preferences, and restores and saves racing with the editor, the audio thread and each
 * other.
 */
#include "core/ApvtsManager.h"
#include "core/ParameterIds.h"
#include "core/PluginStateSerializer.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/HostileConfigStates.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"
#include "support/SavedStateBlock.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;

namespace
{
// Every parameter id the tree is expected to hold, 24 in all. The tests walk this list to set,
// compare and look up each entry, and the counts of 24 checked below are its length.
const char* const allParameterIds[] = {ParameterIds::x,
                                       ParameterIds::y,
                                       ParameterIds::z,
                                       ParameterIds::yaw,
                                       ParameterIds::pitch,
                                       ParameterIds::roll,
                                       ParameterIds::width,
                                       ParameterIds::height,
                                       ParameterIds::depth,
                                       ParameterIds::widthHeightLink,
                                       ParameterIds::heightDepthLink,
                                       ParameterIds::depthWidthLink,
                                       ParameterIds::distanceGainAttStart,
                                       ParameterIds::distanceGainAttEnd,
                                       ParameterIds::distanceGainAttCurve,
                                       ParameterIds::distanceEqGainAttStart,
                                       ParameterIds::distanceEqGainAttEnd,
                                       ParameterIds::distanceEqGainAttCurve,
                                       ParameterIds::distanceAttLink,
                                       ParameterIds::inputChannelConfig,
                                       ParameterIds::outputChannelConfig,
                                       ParameterIds::transcodingOrder,
                                       ParameterIds::wChannelGain,
                                       ParameterIds::masterGain};

/** Runs the message loop until everything posted before this call has run. */
void runPendingMessages()
{
    // The flag is shared with the posted lambda, so it still lives if the wait gives up and this
    // function returns before the message runs.
    auto done = std::make_shared<std::atomic<bool>> (false);
    // Messages run in the order they were posted. Once this one has set the flag, every message
    // queued before it, such as a tree hand-over from a restore, has run too.
    juce::MessageManager::callAsync ([done] { *done = true; });
    // On a timeout, ASSERT_TRUE ends only this helper; the calling test goes on and reports its
    // own later failures.
    ASSERT_TRUE (pumpUntil ([&] { return done->load(); }, 5000));
}

// Saves the processor's whole state into a fresh block, the way a host does.
juce::MemoryBlock save (DodarirAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

// Restores like a host and then drains the message loop, so any part of the restore left queued
// for the message thread has taken effect when this returns.
void restore (DodarirAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    runPendingMessages();
}

// Looks a parameter up by id in the processor's tree. The id must exist there, because the pointer
// is dereferenced without a check.
juce::RangedAudioParameter& parameter (DodarirAudioProcessor& processor, const char* id)
{
    return *processor.getApvtsManager()->getParameterTree().getParameter (id);
}

/** Moves every parameter away from its default and sets both interface preferences. */
void setEverything (DodarirAudioProcessor& processor)
{
    for (const auto* id : allParameterIds)
    {
        auto& p = parameter (processor, id);
        // Texts are compared rather than normalised values, so a stepped parameter that would land
        // on its default's step counts as unchanged.
        const auto defaultText = p.getText (p.getDefaultValue(), 0);
        // 0.7 is tried first, and 0.3 only when 0.7 shows the default's text. A parameter whose
        // default text appears at both values fails the assertion below.
        for (const auto normalised : {0.7f, 0.3f})
            if (p.getText (normalised, 0) != defaultText)
            {
                // The value is set while notifying the host, as a user's edit does, so it goes
                // through the same path as a real change.
                p.setValueNotifyingHost (normalised);
                break;
            }
        // Failing here ends only this helper; the test using it goes on with a processor that is
        // not fully changed.
        ASSERT_NE (p.getCurrentValueAsText(), defaultText) << id;
    }
    // Both preferences start false in a fresh processor (the first test reads "0" for each), so
    // setting them true moves them away from their defaults too.
    processor.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    processor.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
}

/** The element and its nested documents, parsed back from a block. */
struct ParsedBlock
{
    // Each pointer is null when its text did not parse. configState and processorState are also
    // null whenever element is.
    std::unique_ptr<juce::XmlElement> element, configState, processorState;
};

// Splits a saved block into the outer element and the two documents nested in its attributes.
ParsedBlock parse (const juce::MemoryBlock& block)
{
    ParsedBlock parsed;
    // getXmlFromBinary unwraps the framework's block: four fixed bytes, a 32-bit length, then the
    // text. It gives null for a block it cannot read.
    parsed.element = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (parsed.element != nullptr)
    {
        // The nested documents are stored as attribute strings of the outer element, so each is
        // parsed again on its own.
        parsed.configState = juce::parseXML (parsed.element->getStringAttribute ("ConfigState"));
        parsed.processorState = juce::parseXML (parsed.element->getStringAttribute ("ProcessorState"));
    }
    return parsed;
}

// Overwrites the 32-bit length in bytes 4 to 7 of a block and leaves the rest as it is. The block
// is taken by value, so the caller's copy is untouched.
juce::MemoryBlock withLength (juce::MemoryBlock block, juce::uint32 length)
{
    // The block stores the length little-endian, so it is swapped only on big-endian machines
    // before its bytes are copied.
    length = juce::ByteOrder::swapIfBigEndian (length);
    // copyFrom's second argument is the destination offset, here the four bytes after the fixed
    // opening bytes.
    block.copyFrom (&length, 4, sizeof (length));
    return block;
}

// Counts how often the tree it listens to is made to refer to another shared tree. This is how a
// restore replaces the processor's configuration tree while the listeners on it stay attached.
struct RedirectCounter : juce::ValueTree::Listener
{
    int redirects = 0;
    void valueTreeRedirected (juce::ValueTree&) override { ++redirects; }
};

} // namespace

// Checks the exact layout of a fresh processor's block, byte for byte where the layout is fixed.
TEST (PluginState, FreshProcessorWritesTheFrameworkBlock)
{
    DodarirAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // The eight header bytes and the closing zero must be present before the bytes are indexed
    // below.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The length counts only the text. For a block of 1009 bytes, 8 bytes of header and 1 closing
    // zero leave a length of 1000.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    // The text is closed by a zero byte that the length does not count.
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // One ASCII line: the nested documents' line breaks are written as character references.
    const juce::String text (reinterpret_cast<const char*> (bytes + 8), block.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PluginState "));
    // containsAnyOf checks each character separately, so neither a lone carriage return nor a lone
    // line feed may appear.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.contains ("&#13;&#10;"));
    // Every byte from the start of the text up to, but not including, the closing zero must be
    // below 0x80, which is plain ASCII.
    for (std::size_t i = 8; i + 1 < block.getSize(); ++i)
        ASSERT_LT (bytes[i], 0x80) << "byte " << i;

    const auto parsed = parse (block);
    ASSERT_NE (parsed.element, nullptr);
    EXPECT_TRUE (parsed.element->hasTagName ("PluginState"));
    EXPECT_EQ (parsed.element->getNumChildElements(), 0);
    // Exactly three attributes, in this order: the version first, then the two nested documents.
    ASSERT_EQ (parsed.element->getNumAttributes(), 3);
    EXPECT_EQ (parsed.element->getAttributeName (0), "Zozavodi_Dodarir_Version");
    EXPECT_EQ (parsed.element->getAttributeName (1), "ConfigState");
    EXPECT_EQ (parsed.element->getAttributeName (2), "ProcessorState");
    EXPECT_EQ (parsed.element->getStringAttribute ("Zozavodi_Dodarir_Version"), "1.10.0");

    ASSERT_NE (parsed.configState, nullptr);
    EXPECT_TRUE (parsed.configState->hasTagName ("ConfigState"));
    // Booleans are stored as the texts "0" and "1"; a fresh processor has both preferences off.
    EXPECT_EQ (parsed.configState->getStringAttribute ("isAdvanced"), "0");
    EXPECT_EQ (parsed.configState->getStringAttribute ("isDark"), "0");

    ASSERT_NE (parsed.processorState, nullptr);
    EXPECT_TRUE (parsed.processorState->hasTagName ("Parameters"));
    // One PARAM child per parameter, which makes 24, the length of allParameterIds.
    EXPECT_EQ (parsed.processorState->getNumChildElements(), 24);
    for (const auto* id : allParameterIds)
    {
        const auto* entry = parsed.processorState->getChildByAttribute ("id", id);
        ASSERT_NE (entry, nullptr) << id;
        EXPECT_TRUE (entry->hasTagName ("PARAM"));
        // The stored value is in the parameter's own units rather than normalised, since it must
        // match getValue.
        EXPECT_FLOAT_EQ (static_cast<float> (entry->getDoubleAttribute ("value")),
                         processor.getApvtsManager()->getValue (id))
            << id;
    }
}

// A full round trip through a second instance must give back every value, every text and both
// preferences, and the very same bytes.
TEST (PluginState, RoundTripRestoresEveryParameterAndBothPreferences)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto block = save (source);

    DodarirAudioProcessor target;
    // The log is attached before the restore, so it sees every notification the restore sends to
    // the host.
    test::ParameterEventLog recorder (target);
    restore (target, block);

    for (const auto* id : allParameterIds)
    {
        EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (id), source.getApvtsManager()->getValue (id)) << id;
        EXPECT_EQ (target.getApvtsManager()->getValueText (id), source.getApvtsManager()->getValueText (id)) << id;
    }
    // Every parameter changed, and the host heard of each one.
    EXPECT_EQ (recorder.changedIndices().size(), 24u);

    // The restored tree holds the stored texts; every reader converts them with var's bool.
    EXPECT_TRUE (static_cast<bool> (target.getConfigState()[ConfigStateIds::isAdvanced]));
    EXPECT_TRUE (static_cast<bool> (target.getConfigState()[ConfigStateIds::isDark]));

    // Saving again gives the same bytes.
    EXPECT_EQ (save (target), block);
}

// Only parameters whose value differs from the restored one may be reported to the host; here that
// is Width alone.
TEST (PluginState, RestoreNotifiesOnlyTheParametersThatChange)
{
    DodarirAudioProcessor source;
    parameter (source, ParameterIds::width)
        .setValueNotifyingHost (parameter (source, ParameterIds::width).convertTo0to1 (2.0f));
    const auto block = save (source);

    DodarirAudioProcessor target;
    test::ParameterEventLog recorder (target);
    restore (target, block);

    // The set holds parameter indices, so it must contain Width's index and no other.
    EXPECT_EQ (recorder.changedIndices(), (std::set<int>{parameter (target, ParameterIds::width).getParameterIndex()}));
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::width), 2.0f);
}

// The configuration tree takes the restored state by being redirected once, so the listeners
// already on it stay attached.
TEST (PluginState, RestoreRedirectsTheProcessorsOwnTree)
{
    DodarirAudioProcessor source;
    source.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    const auto block = save (source);

    DodarirAudioProcessor target;
    RedirectCounter listener;
    target.getConfigState().addListener (&listener);
    restore (target, block);
    // Exactly one redirect: the restore replaced the tree once, and draining the loop added no
    // second hand-over.
    EXPECT_EQ (listener.redirects, 1);
    EXPECT_TRUE (static_cast<bool> (target.getConfigState()[ConfigStateIds::isDark]));
    // isAdvanced was never set in the source, so it reads false from the restored tree.
    EXPECT_FALSE (static_cast<bool> (target.getConfigState()[ConfigStateIds::isAdvanced]));

    // The listener stays on the tree: later edits still reach it, and saving sees them.
    target.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    EXPECT_EQ (parse (save (target)).configState->getStringAttribute ("isAdvanced"), "1");
    // The listener is destroyed before the processor that owns the tree, so it has to be taken off
    // the tree first.
    target.getConfigState().removeListener (&listener);
}

// A restore made on the message thread applies the parameters and the tree before it returns, and
// leaves nothing queued to redo them.
TEST (PluginState, RestoreOnTheMessageThreadTakesEffectBeforeItReturns)
{
    DodarirAudioProcessor first, second;
    setEverything (first);
    // The second state differs from the first in every parameter and in isDark, so a save tells
    // the two restores apart.
    second.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    const auto firstBlock = save (first);
    const auto secondBlock = save (second);

    // No message loop runs in between: a host that restores and saves at once saves what it restored.
    DodarirAudioProcessor processor;
    // Called directly, without the restore helper, so no queued message can run before the save.
    processor.setStateInformation (firstBlock.getData(), static_cast<int> (firstBlock.getSize()));
    EXPECT_EQ (save (processor), firstBlock);
    for (const auto* id : allParameterIds)
        EXPECT_EQ (processor.getApvtsManager()->getValueText (id), first.getApvtsManager()->getValueText (id)) << id;

    processor.setStateInformation (secondBlock.getData(), static_cast<int> (secondBlock.getSize()));
    EXPECT_EQ (save (processor), secondBlock);

    // Nothing was left queued to undo it.
    runPendingMessages();
    EXPECT_EQ (save (processor), secondBlock);
}

// From a thread other than the message thread, the parameters are set at once, while the tree's
// hand-over is queued for the message thread.
TEST (PluginState, RestoreFromAnotherThreadSetsParametersAtOnceAndSavesTheRestoredTree)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto block = save (source);

    DodarirAudioProcessor processor;
    std::set<int> changed;
    {
        // Joined before it is read: the host thread's calls into the log are over by then.
        test::ParameterEventLog recorder (processor);
        // The restore runs on a thread that is not the message thread, as a host's worker thread
        // would call it.
        std::thread host ([&] { processor.setStateInformation (block.getData(), static_cast<int> (block.getSize())); });
        host.join();
        changed = recorder.changedIndices();
    }

    // The message loop has not run: every parameter already holds its value, the host heard of
    // each, and a save returns the restored state although the tree itself is still to follow.
    for (const auto* id : allParameterIds)
        EXPECT_EQ (processor.getApvtsManager()->getValueText (id), source.getApvtsManager()->getValueText (id)) << id;
    EXPECT_EQ (changed.size(), 24u);
    // The live tree still holds its old value, because its hand-over has not run yet.
    EXPECT_FALSE (static_cast<bool> (processor.getConfigState()[ConfigStateIds::isDark]));

    // A save still writes the restored preferences, so a host that saves straight after restoring
    // gets back what it restored.
    const auto savedBefore = parse (save (processor));
    ASSERT_NE (savedBefore.configState, nullptr);
    EXPECT_TRUE (savedBefore.configState->getBoolAttribute ("isDark"));
    EXPECT_TRUE (savedBefore.configState->getBoolAttribute ("isAdvanced"));

    DodarirAudioProcessor copy;
    // A second instance restored from that save ends with the source's values, which shows the
    // early save holds a complete state.
    restore (copy, save (processor));
    for (const auto* id : allParameterIds)
        EXPECT_EQ (copy.getApvtsManager()->getValueText (id), source.getApvtsManager()->getValueText (id)) << id;

    // Nothing the processor queued when it was made, run only now, undoes any of it.
    runPendingMessages();
    EXPECT_TRUE (static_cast<bool> (processor.getConfigState()[ConfigStateIds::isDark]));
    EXPECT_TRUE (static_cast<bool> (processor.getConfigState()[ConfigStateIds::isAdvanced]));
    // Once the hand-over has run, the save is the source's block byte for byte.
    EXPECT_EQ (save (processor), block);
}

// A hand-over still queued from an earlier host-thread restore must not overwrite a later restore
// made on the message thread.
TEST (PluginState, LaterRestoreOnTheMessageThreadWinsOverOneStillOnItsWay)
{
    DodarirAudioProcessor dark, advanced;
    dark.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    advanced.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
    const auto darkBlock = save (dark);
    const auto advancedBlock = save (advanced);

    DodarirAudioProcessor processor;
    std::thread host ([&]
                      { processor.setStateInformation (darkBlock.getData(), static_cast<int> (darkBlock.getSize())); });
    host.join();
    // This restore on the message thread takes effect at once, while the dark tree is still
    // queued.
    processor.setStateInformation (advancedBlock.getData(), static_cast<int> (advancedBlock.getSize()));
    EXPECT_EQ (save (processor), advancedBlock);

    // The earlier restore's tree, arriving now, must not undo the later one.
    runPendingMessages();
    EXPECT_EQ (save (processor), advancedBlock);
    // The late-arriving dark tree was dropped, so isDark stays false.
    EXPECT_FALSE (static_cast<bool> (processor.getConfigState()[ConfigStateIds::isDark]));
}

TEST (PluginState, RestoresFromAnotherThreadWhileTheEditorIsOpenAndAudioRuns)
{
    // Built for the thread sanitizer as much as for its own checks: the host thread sets every
    // parameter while the message thread runs the editor and the audio thread renders.
    DodarirAudioProcessor first, second;
    setEverything (first);
    second.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    const juce::MemoryBlock blocks[] = {save (first), save (second)};

    DodarirAudioProcessor processor;
    // 48 kHz and 256-sample blocks; the audio thread below renders blocks of that size.
    processor.prepareToPlay (48000.0, 256);
    // The editor is made here on the message thread. Because it is declared after the processor,
    // it is destroyed before the processor.
    const std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);

    std::atomic<bool> stop{false};
    std::thread audio (
        [&]
        {
            // Two channels of 256 samples, matching the block size passed to prepareToPlay.
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            while (! stop)
            {
                buffer.clear();
                // A single impulse at the start of the first channel gives the processor something
                // to render in each block.
                buffer.setSample (0, 0, 1.0f);
                processor.processBlock (buffer, midi);
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

    std::atomic<int> restores{0};
    std::thread host (
        [&]
        {
            // Forty restores alternate between the two blocks. The last one, i = 39, is odd and so
            // uses blocks[1].
            for (int i = 0; i < 40; ++i)
            {
                const auto& block = blocks[i % 2];
                processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                juce::MemoryBlock saved;
                // Each restore is followed by a save from the same thread, which races with the
                // hand-overs on the message thread.
                processor.getStateInformation (saved);
                ++restores;
                std::this_thread::sleep_for (std::chrono::milliseconds (2));
            }
        });

    // The message thread keeps dispatching, so the editor and the queued hand-overs run while the
    // host thread works.
    while (restores < 40)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    host.join();
    // Flushes any hand-over still queued, so the tree compared below is the final one.
    runPendingMessages();
    stop = true;
    audio.join();

    // The last restore (the second block) is what stays.
    EXPECT_EQ (save (processor), blocks[1]);
    // The audio thread has already been joined, so resources are released with nothing left
    // rendering.
    processor.releaseResources();
}

// Each case builds a block from parts of a full save, with one part left out, emptied, unreadable
// or given another root, and checks what a fresh target takes from it.
TEST (PluginState, MissingOrOtherPartsAreSkipped)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto full = parse (save (source));
    // The nested documents' texts from a save of the fully changed source are the good parts the
    // cases combine.
    const auto configText = full.element->getStringAttribute ("ConfigState");
    const auto processorText = full.element->getStringAttribute ("ProcessorState");
    const juce::String empty;
    // A well-formed ConfigState document that names isAdvanced but not isDark.
    const juce::String lacksDark =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<ConfigState isAdvanced=\"1\"/>\r\n";
    const juce::String unparsable = "<ConfigState isAdvanced=\"1";
    // Well-formed, but with a root other than ConfigState; the next line does the same for the
    // parameters document.
    const juce::String otherConfig = "<Preferences isAdvanced=\"1\" isDark=\"1\"/>";
    const juce::String otherParameters = "<Settings><PARAM id=\"Width\" value=\"2.0\"/></Settings>";

    struct Case
    {
        const char* name;
        const char* version;
        const juce::String* configState;
        const juce::String* processorState;
        // Whether the target should end with the source's parameter values rather than its own
        // defaults.
        bool parametersRestored;
        bool isAdvanced, isDark; // expected afterwards; the target starts with both false
        // Whether the restored tree should still have an isDark property at all, regardless of its
        // value.
        bool hasDark;
    };
    // An older or absent version does not stop a restore. A ConfigState that cannot be used leaves
    // the default tree, which keeps isDark. A usable ConfigState that lacks isDark replaces the
    // tree and so drops the property. A ProcessorState that cannot be used leaves every parameter
    // at its default.
    const Case cases[] = {
        {"complete", "1.10.0", &configText, &processorText, true, true, true, true},
        {"older version", "1.9.0", &configText, &processorText, true, true, true, true},
        {"no version", nullptr, &configText, &processorText, true, true, true, true},
        {"no ConfigState", "1.10.0", nullptr, &processorText, true, false, false, true},
        {"empty ConfigState", "1.10.0", &empty, &processorText, true, false, false, true},
        {"unparsable ConfigState", "1.10.0", &unparsable, &processorText, true, false, false, true},
        {"other ConfigState root", "1.10.0", &otherConfig, &processorText, true, false, false, true},
        {"ConfigState without isDark", "1.10.0", &lacksDark, &processorText, true, true, false, false},
        {"no ProcessorState", "1.10.0", &configText, nullptr, false, true, true, true},
        {"unparsable ProcessorState", "1.10.0", &configText, &unparsable, false, true, true, true},
        {"other ProcessorState root", "1.10.0", &configText, &otherParameters, false, true, true, true},
    };

    for (const auto& c : cases)
    {
        DodarirAudioProcessor target;
        // A save of the fresh instance gives the default values to compare with in the cases that
        // restore no parameters.
        const auto before = parse (save (target));
        // makeBlock is given the parts as pointers; a null pointer leaves that part out of the
        // block, as the case names show.
        restore (target, makeBlock (c.version, c.configState, c.processorState));

        for (const auto* id : allParameterIds)
            EXPECT_FLOAT_EQ (
                target.getApvtsManager()->getValue (id),
                c.parametersRestored
                    ? source.getApvtsManager()->getValue (id)
                    : static_cast<float> (
                          before.processorState->getChildByAttribute ("id", id)->getDoubleAttribute ("value")))
                << c.name << ": " << id;

        const auto& tree = target.getConfigState();
        // Whatever the stored root was called, the live tree keeps its own type.
        EXPECT_TRUE (tree.hasType (ConfigStateIds::type)) << c.name;
        EXPECT_EQ (static_cast<bool> (tree[ConfigStateIds::isAdvanced]), c.isAdvanced) << c.name;
        EXPECT_EQ (static_cast<bool> (tree[ConfigStateIds::isDark]), c.isDark) << c.name;
        EXPECT_EQ (tree.hasProperty (ConfigStateIds::isDark), c.hasDark) << c.name;
    }
}

// Parameters the stored document does not name, or names with a value that is not finite, keep the
// values they had before the restore.
TEST (PluginState, ParametersTheStoredTreeDoesNotNameKeepTheirValues)
{
    DodarirAudioProcessor target;
    auto& width = parameter (target, ParameterIds::width);
    auto& depth = parameter (target, ParameterIds::depth);
    auto& x = parameter (target, ParameterIds::x);
    width.setValueNotifyingHost (width.convertTo0to1 (2.5f));
    depth.setValueNotifyingHost (depth.convertTo0to1 (0.5f));
    // Three parameters are moved away from their defaults, so a kept value can be told apart from
    // a reset.
    x.setValueNotifyingHost (x.convertTo0to1 (1.5f));

    // Only Depth is named; Width's stored value is damaged.
    const juce::String partial = "<Parameters><PARAM id=\"Depth\" value=\"3.0\"/>"
                                 "<PARAM id=\"Width\" value=\"nan\"/><PARAM id=\"Height\" value=\"inf\"/></Parameters>";
    restore (target, makeBlock ("1.10.0", nullptr, &partial));

    // Depth is named with a usable number and takes it.
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::depth), 3.0f);
    // Width's nan is not applied, so the 2.5 set above stays.
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::width), 2.5f);
    // Height's inf is not applied either; Height keeps the 1.0 it held before.
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::height), 1.0f);
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::x), 1.5f);

    // The saved tree still names all 24, so a later restore of it keeps them too.
    const auto saved = parse (save (target));
    // The stored document named only three entries, yet the save lists all 24 parameters with
    // their current values.
    EXPECT_EQ (saved.processorState->getNumChildElements(), 24);
    EXPECT_DOUBLE_EQ (
        saved.processorState->getChildByAttribute ("id", ParameterIds::width)->getDoubleAttribute ("value"), 2.5);
}

// Every damaged block must be refused whole: the saved state stays the same bytes and the tree is
// never redirected.
TEST (PluginState, DamagedBlocksChangeNothing)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto good = save (source);

    auto wrongMagic = good;
    // Changes the last of the four fixed opening bytes, so the block no longer starts the way the
    // framework's blocks do.
    static_cast<char*> (wrongMagic.getData())[3] = 'X';
    const auto lengthZero = withLength (good, 0);
    // 0x80000010 would be negative if read as a signed 32-bit number.
    const auto lengthTopBit = withLength (good, 0x80000010u);
    // Half the block, with a length that claims every byte after the header, so the XML stops
    // part-way through.
    const auto truncatedXml = withLength (juce::MemoryBlock (good.getData(), good.getSize() / 2),
                                          static_cast<juce::uint32> (good.getSize() / 2 - 8));
    juce::MemoryBlock notXml;
    {
        juce::MemoryOutputStream out (notXml, false);
        // Written little-endian, this int gives the same four opening bytes the first test checks,
        // and 11 is the length of the text, so only the content is wrong.
        out.writeInt (0x21324356);
        out.writeInt (11);
        out << "hello world";
        out.writeByte (0);
    }
    juce::MemoryBlock foreign;
    // A framework block in every respect, except that its root element is not PluginState.
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("OtherPluginState"), foreign);
    // Bytes that are no UTF-8 in place of the element's tag name.
    auto invalidUtf8 = good;
    // The declaration is 38 characters; with the space and '<' that follow it, tagAt is 8 + 40 =
    // 48, the first byte of the root's tag name. Bytes 48 to 52 are overwritten.
    const auto tagAt =
        static_cast<std::size_t> (8 + juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <").length());
    // 0xf0 opens a four-byte UTF-8 sequence and cannot serve as a continuation byte, so five of
    // them in a row form no valid text.
    for (std::size_t i = tagAt; i < tagAt + 5; ++i)
        static_cast<juce::uint8*> (invalidUtf8.getData())[i] = 0xf0;

    // Text cut inside an attribute value, ending in a multi-byte lead: the parser would step over
    // the zero after it and read on past the text.
    juce::MemoryBlock leadAtTheEnd (good.getData(), good.getSize() - 100);
    // The two bytes appended are 0xf7 and the literal's terminating zero.
    leadAtTheEnd.append ("\xf7", 2);
    // The length stops at the 0xf7 byte: it is the block's size less the 8 header bytes and the
    // final zero.
    leadAtTheEnd = withLength (leadAtTheEnd, static_cast<juce::uint32> (leadAtTheEnd.getSize() - 9));

    // Pairs a block's start with its size as an int, the form setStateInformation takes.
    const auto whole = [] (const juce::MemoryBlock& block) {
        return std::pair{block.getData(), static_cast<int> (block.getSize())};
    };

    struct Case
    {
        const char* name;
        std::pair<const void*, int> bytes;
    };
    // The first four cases pass a null pointer, a negative size, no bytes at all, and a header
    // with no text after it. None of them may change the state.
    const Case cases[] = {
        {"null", {nullptr, 100}},
        {"negative size", {good.getData(), -5}},
        {"empty", {good.getData(), 0}},
        {"8 bytes", {good.getData(), 8}},
        {"wrong magic", whole (wrongMagic)},
        {"length 0", whole (lengthZero)},
        {"length with its top bit set", whole (lengthTopBit)},
        {"not XML", whole (notXml)},
        {"truncated XML", whole (truncatedXml)},
        {"foreign XML", whole (foreign)},
        {"invalid UTF-8 in the tag name", whole (invalidUtf8)},
        {"UTF-8 lead at the end of the text", whole (leadAtTheEnd)},
    };

    for (const auto& c : cases)
    {
        DodarirAudioProcessor target;
        // A preference is set away from its default, so a restore that fell back to defaults would
        // also show in the save.
        target.getConfigState().setProperty (ConfigStateIds::isAdvanced, true, nullptr);
        const auto before = save (target);
        RedirectCounter listener;
        target.getConfigState().addListener (&listener);

        // Called directly with the raw pointer and size; the loop is then drained, so any queued
        // hand-over would have run.
        target.setStateInformation (c.bytes.first, c.bytes.second);
        runPendingMessages();

        EXPECT_EQ (save (target), before) << c.name;
        // No redirect: the tree was not replaced at all.
        EXPECT_EQ (listener.redirects, 0) << c.name;
        target.getConfigState().removeListener (&listener);
    }
}

// A length that claims more bytes than the block holds is read only as far as the block goes, and
// the full state is restored.
TEST (PluginState, LengthPastTheDataUsesTheBytesThatAreThere)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto good = save (source);

    // The block's own size, which is 9 more than the text, and 0x7fffffff, the largest value a
    // signed 32-bit int holds.
    for (const auto length : {static_cast<juce::uint32> (good.getSize()), 0x7fffffffu})
    {
        DodarirAudioProcessor target;
        restore (target, withLength (good, length));
        EXPECT_EQ (save (target), good) << length;
    }
}

TEST (PluginState, SavesDuringTheTreesHandOverKeepTheRestoredTree)
{
    // The tree of a restore from a host thread reaches the message thread some time later. Every
    // save from the moment setStateInformation returns must hold the restored tree: before the
    // hand-over, while the message thread makes it, and after. Restores alternate between two
    // trees, so a save that falls back to the previous one is seen.
    DodarirAudioProcessor dark, light;
    dark.getConfigState().setProperty (ConfigStateIds::isDark, true, nullptr);
    // blocks[0] is dark and blocks[1] is light, so restore i expects isDark exactly when i is
    // even.
    const juce::MemoryBlock blocks[]{save (dark), save (light)};

    DodarirAudioProcessor processor;
    struct HandOverCounter : juce::ValueTree::Listener
    {
        std::atomic<int> handOvers{0};
        // The count is atomic because the message thread increments it while the host thread reads
        // it.
        void valueTreeRedirected (juce::ValueTree&) override { ++handOvers; }
    } counter;
    processor.getConfigState().addListener (&counter);

    // Each hand-over leaves a short window, so many are made (fewer under the sanitizers, which
    // slow each one down).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int restores = 200;
#else
    constexpr int restores = 1000;
#endif
    std::atomic<bool> done{false}, giveUp{false};
    std::atomic<int> wrongSaves{0};
    std::thread host (
        [&]
        {
            for (int i = 0; i < restores; ++i)
            {
                const auto& block = blocks[i % 2];
                processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                const auto expected = i % 2 == 0;
                // Saves until the message thread has taken the tree over, and a few after.
                for (int after = 0; after < 3 && ! giveUp;)
                {
                    // The count is read before saving. Once it exceeds i, restore i's hand-over,
                    // the (i+1)-th, has happened, so this save falls after it.
                    const auto handedOver = counter.handOvers.load() > i;
                    const auto saved = parse (save (processor));
                    if (saved.configState == nullptr || saved.configState->getBoolAttribute ("isDark") != expected)
                        ++wrongSaves;
                    // Saves made before the hand-over do not count towards the three. The loop
                    // keeps saving until the hand-over happens and three saves have followed it,
                    // or until the wait is given up.
                    after += handedOver ? 1 : 0;
                }
            }
            done = true;
        });

    // Meanwhile the message thread dispatches and makes each hand-over; the host thread sets done
    // once all restores are made.
    pumpUntil ([&] { return done.load(); }, 60000);
    // Set after the wait in every case, so a host thread still waiting for a hand-over ends its
    // loop and can be joined.
    giveUp = true;
    host.join();
    processor.getConfigState().removeListener (&counter);

    EXPECT_EQ (wrongSaves, 0);
    // One redirect per restore, with none merged or lost.
    EXPECT_EQ (counter.handOvers, restores);
}

TEST (PluginState, SavesWhileAnotherThreadRestoresHoldOneWholeState)
{
    // Restores alternate between two states that differ in every parameter and in the tree, while
    // another thread saves and the message thread takes the trees over: each save is one of them.
    DodarirAudioProcessor changed, fresh;
    setEverything (changed);
    // states[0] differs from a fresh state in every parameter and in both preferences; states[1]
    // is fresh.
    const juce::MemoryBlock states[]{save (changed), save (fresh)};

    DodarirAudioProcessor processor;
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int restores = 500;
#else
    constexpr int restores = 2000;
#endif
    std::atomic<bool> restoring{true};
    std::atomic<int> saves{0}, mixedSaves{0};
    std::thread restorer (
        [&]
        {
            for (int i = 0; i < restores; ++i)
                processor.setStateInformation (states[i % 2].getData(), static_cast<int> (states[i % 2].getSize()));
            restoring = false;
        });
    std::thread saver (
        [&]
        {
            while (restoring)
            {
                const auto saved = save (processor);
                ++saves;
                // Each save must equal one of the two states byte for byte; a save that mixes
                // parts of both counts as mixed.
                mixedSaves += saved == states[0] || saved == states[1] ? 0 : 1;
            }
        });

    // The message thread dispatches the hand-overs while the other two threads run.
    pumpUntil ([&] { return ! restoring.load(); }, 60000);
    restorer.join();
    saver.join();
    runPendingMessages();

    // At least 101 saves must have been made during the restores, so the check covered real
    // overlap.
    EXPECT_GT (saves, 100);
    EXPECT_EQ (mixedSaves, 0) << "of " << saves << " saves";
    // Once everything queued has run, a save writes the last restore's state.
    EXPECT_EQ (save (processor), states[1]);
}

// Hand-overs queued for a processor that is destroyed before they run are dropped, while another
// instance's queued hand-overs still apply.
TEST (PluginState, RestoreQueuedWhenTheProcessorGoesIsDropped)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto block = save (source);

    // From a host thread the user-interface tree is left to the message thread. One instance goes
    // before that runs; the other shows that the queued restores do run.
    auto processor = std::make_unique<DodarirAudioProcessor>();
    DodarirAudioProcessor survivor;
    std::thread host (
        [&]
        {
            for (int i = 0; i < 3; ++i)
            {
                processor->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
                survivor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            }
        });
    host.join();
    // Checked before the other instance is destroyed: the survivor's hand-overs have not run yet,
    // so the check below shows the queued ones running.
    ASSERT_FALSE (static_cast<bool> (survivor.getConfigState()[ConfigStateIds::isDark]));

    // This instance is destroyed while three hand-overs for it are still queued.
    processor.reset();
    runPendingMessages();
    // The survivor's queued hand-overs ran after the reset.
    EXPECT_TRUE (static_cast<bool> (survivor.getConfigState()[ConfigStateIds::isDark]));
    EXPECT_EQ (save (survivor), block);
}

// A host thread saves without pause while the message thread edits the tree, moves a parameter and
// restores; every save must parse as a whole state.
TEST (PluginState, SavingOnAnotherThreadWhileTheMessageThreadWrites)
{
    DodarirAudioProcessor processor;
    DodarirAudioProcessor other;
    setEverything (other);
    const auto otherBlock = save (other);

    std::atomic<bool> stop{false};
    std::atomic<int> saves{0}, badSaves{0};
    std::thread host (
        [&]
        {
            while (! stop)
            {
                juce::MemoryBlock block;
                processor.getStateInformation (block);
                const auto parsed = parse (block);
                // A save counts as readable when both nested documents parse, the tree has isDark,
                // and the parameters document has all 24 entries.
                const bool readable = parsed.configState != nullptr && parsed.processorState != nullptr &&
                                      parsed.configState->hasAttribute ("isDark") &&
                                      parsed.processorState->getNumChildElements() == 24;
                badSaves += readable ? 0 : 1;
                ++saves;
            }
        });

    auto& tree = processor.getConfigState();
    auto& width = parameter (processor, ParameterIds::width);
    // At least 400 rounds, and more until the host thread has saved 50 times, so the writes
    // overlap real saves.
    for (int i = 0; i < 400 || saves < 50; ++i)
    {
        // i & 1 and i & 2 cycle the two preferences through all four combinations every four
        // rounds.
        tree.setProperty (ConfigStateIds::isDark, (i & 1) != 0, nullptr);
        tree.setProperty (ConfigStateIds::isAdvanced, (i & 2) != 0, nullptr);
        // Width moves through the normalised values 0.0 to 0.9 in tenths.
        width.setValueNotifyingHost (static_cast<float> (i % 10) / 10.0f);
        // Every 50th round, starting at round 0, a restore on the message thread also replaces the
        // tree and every parameter.
        if (i % 50 == 0)
            processor.setStateInformation (otherBlock.getData(), static_cast<int> (otherBlock.getSize()));
        // Lets queued messages run between rounds.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        // A cap, so the loop cannot run forever if the host thread stops saving.
        ASSERT_LT (i, 100000);
    }
    stop = true;
    host.join();
    EXPECT_EQ (badSaves, 0);
}

// Three thousand randomly damaged copies of a good block, each damaged in one of four ways, must
// leave a processor that saves a complete state with finite values in range.
TEST (PluginState, RandomlyDamagedBlocksNeverCrashOrCorrupt)
{
    DodarirAudioProcessor source;
    setEverything (source);
    const auto good = save (source);

    DodarirAudioProcessor target;
    // A fixed seed makes every run damage the blocks the same way, so a failure can be repeated.
    juce::Random random (20240611);
    for (int round = 0; round < 3000; ++round)
    {
        juce::MemoryBlock block = good;
        auto* bytes = static_cast<juce::uint8*> (block.getData());
        switch (random.nextInt (4))
        {
        case 0: // a few bytes anywhere, the header included
            // nextInt with a range excludes the range's end, so 1 to 8 bytes are changed, each at
            // any position and to any value.
            for (int i = random.nextInt ({1, 9}); --i >= 0;)
                bytes[random.nextInt (static_cast<int> (block.getSize()))] =
                    static_cast<juce::uint8> (random.nextInt (256));
            break;
        case 1: // a cut anywhere
            // The new size is from 0 up to one less than the full size, so the closing zero is
            // always cut.
            block.setSize (static_cast<std::size_t> (random.nextInt (static_cast<int> (block.getSize()))));
            break;
        case 2: // a burst of text-like noise in the XML
            // at lies from 8 to size - 17, so the 16 bytes start after the header and stay inside
            // the block.
            for (int i = 0, at = random.nextInt ({8, static_cast<int> (block.getSize()) - 16}); i < 16; ++i)
                bytes[at + i] = static_cast<juce::uint8> ("<>\"&=/ ?#;x019"[random.nextInt (14)]);
            break;
        default: // a random length
        {
            // The low 32 bits of a random 64-bit number replace the stored length.
            const auto length = static_cast<juce::uint32> (random.nextInt64());
            block.copyFrom (&length, 4, sizeof (length));
            break;
        }
        }

        target.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        // Every hundredth round the loop is drained, so queued hand-overs also run between damaged
        // restores.
        if (round % 100 == 99)
            runPendingMessages();
    }
    runPendingMessages();

    // Whatever got through, the processor still holds a whole, savable state with sane values.
    const auto parsed = parse (save (target));
    ASSERT_NE (parsed.processorState, nullptr);
    for (const auto* id : allParameterIds)
    {
        EXPECT_NE (parsed.processorState->getChildByAttribute ("id", id), nullptr) << id;
        const auto value = target.getApvtsManager()->getValue (id);
        // A damaged value must never reach a parameter as nan or infinity, nor lie outside the
        // parameter's range.
        EXPECT_TRUE (std::isfinite (value)) << id;
        auto& p = parameter (target, id);
        EXPECT_GE (value, p.getNormalisableRange().start) << id;
        EXPECT_LE (value, p.getNormalisableRange().end) << id;
    }
}

namespace
{
// Wraps the given entries in a ProcessorState document laid out like the ones a save writes, with
// the same declaration and CRLF line breaks.
juce::String parametersWith (const juce::String& inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Parameters>\r\n" + inside + "</Parameters>\r\n";
}
} // namespace

// Blocks built to exhaust nesting depth, memory or entity expansion are refused whole, so the
// state saved before the restore comes back byte for byte.
TEST (PluginState, HostileBlocksAreRefusedAndChangeNothing)
{
    // A usable Width entry sits among 5000 nested elements. It must not be applied, because the
    // whole block is refused.
    const auto junk = parametersWith ("<PARAM id=\"Width\" value=\"2.5\"/>" + juce::String (repeated ("<j>", 5000)) +
                                      juce::String (repeated ("</j>", 5000)));
    // 1,200,000 copies of the five-character "&amp;" make an isDark value of 6,000,000 characters.
    const auto hugeConfig =
        "<ConfigState isAdvanced=\"1\" isDark=\"" + juce::String (repeated ("&amp;", 1200000)) + "\"/>";
    // A 100,000-character entity referenced 1000 times would expand to 100,000,000 characters.
    const auto entity = "<!DOCTYPE a [<!ENTITY e \"" + std::string (100000, 'x') + "\">]><PluginState ConfigState=\"" +
                        repeated ("&e;", 1000) + "\"/>";

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };
    const Case cases[] = {
        {"processing instruction then text", rawBlock ("<a><?x?>b</a>")},
        {"self-referencing entity", rawBlock ("<!DOCTYPE a [<!ENTITY x \"&&x;\">]><a b=\"&x;\"/>")},
        {"30,000 nested elements", rawBlock (repeated ("<a>", 30000) + repeated ("</a>", 30000))},
        {"6 MB attribute of entities",
         rawBlock ("<PluginState ProcessorState=\"" + repeated ("&amp;", 1200000) + "\"/>")},
        {"large entity referenced 1,000 times", rawBlock (entity)},
        {"5,000 levels of junk among the parameters", makeBlock ("1.10.0", nullptr, &junk)},
        {"a ConfigState far longer than ours", makeBlock ("1.10.0", &hugeConfig, nullptr)},
    };

    for (const auto& c : cases)
    {
        DodarirAudioProcessor target;
        // The target is first moved away from its defaults, so a restore that partly applied or
        // reset anything would change the save.
        setEverything (target);
        const auto before = save (target);
        restore (target, c.block);
        EXPECT_EQ (save (target), before) << c.name;
    }
}

// Entries that name no parameter, hold no number, or sit below another element are ignored, while
// unknown ConfigState properties are kept.
TEST (PluginState, UnknownEntriesAndNonNumbersAreDropped)
{
    DodarirAudioProcessor target;
    const auto gainBefore = target.getApvtsManager()->getValue (ParameterIds::masterGain);
    auto& x = parameter (target, ParameterIds::x);
    auto& y = parameter (target, ParameterIds::y);
    x.setValueNotifyingHost (x.convertTo0to1 (1.5f));
    y.setValueNotifyingHost (y.convertTo0to1 (-1.5f));

    // Width's 2.5 is usable. X's text and Y's empty value are not numbers, and MasterGain's
    // exponent is far beyond float range. The unknown id and the Depth entry nested under Extra
    // are ignored.
    const auto stored = parametersWith ("<PARAM id=\"Width\" value=\"2.5\"/>"
                                        "<PARAM id=\"Panner3D_X\" value=\"abc\"/>"
                                        "<PARAM id=\"Panner3D_Y\" value=\"\"/>"
                                        "<PARAM id=\"MasterGain\" value=\"1e4294967297\"/>"
                                        "<PARAM id=\"NoSuchParameter\" value=\"1.0\"/>"
                                        "<Extra junk=\"1\"><PARAM id=\"Depth\" value=\"3.0\"/></Extra>");
    const auto config =
        juce::String ("<ConfigState isAdvanced=\"1\" isDark=\"0\" colour=\"red\"><Window w=\"9\"/></ConfigState>");
    restore (target, makeBlock ("1.10.0", &config, &stored));

    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::width), 2.5f);
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::x), 1.5f);
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::y), -1.5f);
    // The overflowing value is not applied: MasterGain keeps the value read before the restore.
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::masterGain), gainBefore);
    // The Depth entry inside Extra is not read, so Depth keeps its 1.0.
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::depth), 1.0f);

    // No unknown parameter entry is kept to be saved again, nor a child of the user-interface
    // tree; its unknown property is (a later version's preference).
    const auto saved = parse (save (target));
    ASSERT_NE (saved.processorState, nullptr);
    EXPECT_EQ (saved.processorState->getNumChildElements(), 24);
    EXPECT_EQ (saved.processorState->getChildByAttribute ("id", "NoSuchParameter"), nullptr);
    EXPECT_EQ (saved.processorState->getChildByName ("Extra"), nullptr);
    ASSERT_NE (saved.configState, nullptr);
    // Three attributes: isAdvanced, isDark and the unknown colour.
    EXPECT_EQ (saved.configState->getNumAttributes(), 3);
    EXPECT_EQ (saved.configState->getStringAttribute ("colour"), "red");
    // The Window child is not kept.
    EXPECT_EQ (saved.configState->getNumChildElements(), 0);
    EXPECT_TRUE (static_cast<bool> (target.getConfigState()[ConfigStateIds::isAdvanced]));
}

// Among repeated entries the first usable one wins: Width's "abc" is skipped, its 2.5 is taken,
// and the thousand later "3"s are ignored.
TEST (PluginState, ARepeatedEntryRestoresItsFirstUsableValueAndIsHeldOnce)
{
    juce::String entries ("<PARAM id=\"Width\" value=\"abc\"/><PARAM id=\"Width\" value=\"2.5\"/>");
    for (int i = 0; i < 1000; ++i)
        entries << "<PARAM id=\"Width\" value=\"3\"/><PARAM id=\"p" << i << "\" value=\"1\"/>";
    const auto stored = parametersWith (entries);
    const auto block = makeBlock ("1.10.0", nullptr, &stored);

    // While a block is read, one entry is held per parameter of ours, whatever the document repeats.
    const auto read = PluginStateSerializer::read (
        block.getData(), static_cast<int> (block.getSize()), ConfigStateIds::type, "Parameters");
    ASSERT_TRUE (read.has_value());
    // The thousand unknown ids p0 to p999 and the repeated Width entries leave a single child.
    ASSERT_EQ (read->processorState.getNumChildren(), 1);
    EXPECT_EQ (read->processorState.getChild (0)["id"].toString(), "Width");
    // The value held is the first usable one, 2.5, not a later 3.
    EXPECT_EQ (static_cast<double> (read->processorState.getChild (0)["value"]), 2.5);

    DodarirAudioProcessor target;
    restore (target, block);
    EXPECT_FLOAT_EQ (target.getApvtsManager()->getValue (ParameterIds::width), 2.5f);
}

// Unknown ConfigState properties are kept through a restore, a save and a second restore, as long
// as the bounds on value length and property count hold.
TEST (PluginState, UnknownConfigStatePropertiesSurviveARestoreAndASaveWithinBounds)
{
    // One byte longer than the bound on a value's length.
    const auto longValue = juce::String::repeatedString ("v", PluginStateSerializer::maxConfigStateValueBytes + 1);
    juce::String many;
    // maxConfigStateProperties + 10 properties named p0 onwards. The cases show the bound is 64,
    // since p73 is the last name and p64 the first one dropped.
    for (int i = 0; i < PluginStateSerializer::maxConfigStateProperties + 10; ++i)
        many << " p" << i << "=\"" << i << "\"";

    struct Case
    {
        const char* name;
        juce::String config;
        std::vector<std::pair<juce::String, juce::String>> kept;
        std::vector<juce::String> dropped;
    };
    // A too-long unknown value drops that property alone, while a too-long isDark falls back to
    // "0". Past the bound the earliest properties are kept. isAdvanced and isDark take two of the
    // 64 places even when they come last, which leaves room for p0 to p61 only.
    const Case cases[] = {
        {"one unknown",
         "<ConfigState isAdvanced=\"0\" isDark=\"1\" zoom=\"1.25\" skinName=\"a &amp; b\"/>",
         {{"isAdvanced", "0"}, {"isDark", "1"}, {"zoom", "1.25"}, {"skinName", "a & b"}},
         {}},
        {"a value longer than the bound",
         "<ConfigState isDark=\"1\" long=\"" + longValue + "\" next=\"x\"/>",
         {{"isDark", "1"}, {"next", "x"}},
         {"long"}},
        {"a known value longer than the bound",
         "<ConfigState isAdvanced=\"1\" isDark=\"" + longValue + "\" next=\"x\"/>",
         {{"isAdvanced", "1"}, {"isDark", "0"}, {"next", "x"}},
         {}},
        {"more properties than the bound", "<ConfigState" + many + "/>", {{"p0", "0"}, {"p63", "63"}}, {"p64", "p73"}},
        {"more properties than the bound before ours",
         "<ConfigState" + many + " isAdvanced=\"1\" isDark=\"1\"/>",
         {{"p0", "0"}, {"p61", "61"}, {"isAdvanced", "1"}, {"isDark", "1"}},
         {"p62", "p73"}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DodarirAudioProcessor target;
        restore (target, makeBlock ("1.10.0", &c.config, nullptr));

        // Saved again, and read back by a second instance, which saves them once more.
        DodarirAudioProcessor second;
        // The second instance is restored from the first one's save, so the kept properties must
        // survive being written and read again.
        restore (second, save (target));
        for (auto* processor : {&target, &second})
        {
            const auto saved = parse (save (*processor));
            ASSERT_NE (saved.configState, nullptr);
            for (const auto& [name, value] : c.kept)
                EXPECT_EQ (saved.configState->getStringAttribute (name, "(missing)"), value) << name;
            for (const auto& name : c.dropped)
                EXPECT_FALSE (saved.configState->hasAttribute (name)) << name;
            // No save holds more attributes than the bound.
            EXPECT_LE (saved.configState->getNumAttributes(), PluginStateSerializer::maxConfigStateProperties);
        }
    }
}

// For each case from hostileConfigStates, what one instance keeps must save identically twice and
// be restored unchanged by a second instance.
TEST (PluginState, WhateverARestoreKeepsIsSavedAndRestoredAlike)
{
    for (const auto& c : hostileConfigStates())
    {
        SCOPED_TRACE (c.name);
        DodarirAudioProcessor first;
        restore (first, c.block);
        const auto saved = save (first);
        // Two saves in a row give the same bytes.
        EXPECT_EQ (save (first), saved);

        DodarirAudioProcessor second;
        restore (second, saved);
        EXPECT_EQ (save (second), saved);
        // The second instance's tree holds the same properties as the first's.
        EXPECT_TRUE (second.getConfigState().isEquivalentTo (first.getConfigState()));

        EXPECT_EQ (first.getConfigState()[ConfigStateIds::isAdvanced].toString(), c.isAdvanced);
        EXPECT_EQ (first.getConfigState()[ConfigStateIds::isDark].toString(), c.isDark);
        EXPECT_LE (first.getConfigState().getNumProperties(), PluginStateSerializer::maxConfigStateProperties);
        // Width reads 2.5 when the case's block is accepted and 1.0 when it is refused whole.
        EXPECT_FLOAT_EQ (second.getApvtsManager()->getValue (ParameterIds::width), c.isRefusedWhole ? 1.0f : 2.5f);
    }
}
