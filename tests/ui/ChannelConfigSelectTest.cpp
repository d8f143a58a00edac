/*
 * Tests ChannelConfigSelect against a real DodarirAudioProcessor and its ApvtsManager, and tests
 * ComboBoxView on its own. The selector's items come from the buses' widths, and its selection
 * follows the manager's configuration for direction 0 (input) or 1 (output). Only a user's choice
 * writes back, inside one gesture that a ParameterEventLog counts. Updates from other threads
 * arrive through the message loop, so the tests pump it with pumpFor and pumpUntil. The
 * ComboBoxView tests set script properties and then paint, since the view applies them only at
 * that point.
 */
#include "ui/ChannelConfigSelect.h"

#include "core/ApvtsManager.h"
#include "core/ChannelConfigs.h"
#include "core/ParameterIds.h"
#include "plugin/DodarirAudioProcessor.h"
#include "support/MessageLoop.h"
#include "support/ParameterEventLog.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

using namespace zozavodi;

namespace
{
// Item names in offer order: the second half of each id and name pair.
juce::StringArray itemNames (const ChannelConfigSelect& select)
{
    juce::StringArray names;
    for (const auto& item : select.getItems())
        names.add (item.second);
    return names;
}

class ChannelConfigSelectTest : public ::testing::Test
{
protected:
    // Name of the configuration the manager holds now; direction 0 is input, 1 is output.
    juce::String currentName (int direction)
    {
        return getChannelConfigName (manager.getCurrentChannelConfig (direction));
    }

    DodarirAudioProcessor processor;
    // A reference into the processor's manager, valid as long as the fixture's processor lives.
    ApvtsManager& manager = *processor.getApvtsManager();
};
} // namespace

TEST_F (ChannelConfigSelectTest, OffersWhatFitsTheBusesAndSelectsTheCurrentConfiguration)
{
    auto input = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::inputDirection);
    auto output = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::outputDirection);
    // The default bus widths give the output one more choice than the input, and the combo box's
    // text shows the current configuration by name.
    EXPECT_EQ (itemNames (*input), juce::StringArray ({"Mono", "Stereo"}));
    EXPECT_EQ (itemNames (*output), juce::StringArray ({"Mono", "Stereo", "Binaural(ZUD)"}));
    EXPECT_EQ (input->getComboBox().getText(), currentName (0));
    EXPECT_EQ (output->getComboBox().getText(), currentName (1));
    EXPECT_EQ (input->getComboBox().getTextWhenNothingSelected(), "No Input");
    EXPECT_EQ (output->getComboBox().getTextWhenNothingSelected(), "No Output");
}

TEST_F (ChannelConfigSelectTest, ANarrowerBusReplacesAChoiceThatNoLongerFits)
{
    manager.setChannelConfig (1, 3); // any stereo-width output
    ASSERT_EQ (manager.getCurrentChannelConfig (1), 3);
    auto output = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::outputDirection);
    // Lets any asynchronous work from creating the selector finish before the layout changes.
    pumpFor (20);

    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::stereo());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    // Stereo in and mono out: the stereo-width output choice no longer fits.
    ASSERT_TRUE (processor.setBusesLayout (mono));

    // The rebuild comes asynchronously, so the test pumps until only Mono is left, then until the
    // manager itself has moved to Mono.
    ASSERT_TRUE (pumpUntil ([&] { return itemNames (*output) == juce::StringArray ({"Mono"}); }))
        << itemNames (*output).joinIntoString (",");
    EXPECT_TRUE (pumpUntil ([&] { return currentName (1) == "Mono"; })) << currentName (1);
    EXPECT_EQ (output->getComboBox().getText(), "Mono");
}

TEST_F (ChannelConfigSelectTest, OpeningAndRebuildingWriteNothingAndOnlyAChoiceOpensAGesture)
{
    // The log starts before the selectors exist, so it sees anything that creating or rebuilding
    // them might write.
    const test::ParameterEventLog gestures (processor);
    auto input = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::inputDirection);
    auto output = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::outputDirection);
    pumpFor (20);
    const auto before = manager.getCurrentChannelConfig (0);
    input->updateItems();
    output->updateItems();
    pumpFor (20);
    EXPECT_EQ (gestures.countKind ("begin"), 0);
    EXPECT_EQ (gestures.countKind ("end"), 0);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), before);

    // The user picks the other item: one gesture writes it.
    const auto other = input->getComboBox().getSelectedId() == 1 ? 2 : 1;
    // Ids are 1-based positions in getItems: if id 1 is selected, the other is 2, whose
    // configuration is getItems()[1].first. The synchronous notification runs the handler before
    // the counts are read.
    input->getComboBox().setSelectedId (other, juce::sendNotificationSync);
    EXPECT_EQ (gestures.countKind ("begin"), 1);
    EXPECT_EQ (gestures.countKind ("end"), 1);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), input->getItems()[static_cast<size_t> (other - 1)].first);
}

TEST_F (ChannelConfigSelectTest, AutomationMovesTheSelectionWithoutWritingBack)
{
    auto input = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::inputDirection);
    pumpFor (20);
    // The log starts after creation, so only the changes below are counted.
    const test::ParameterEventLog gestures (processor);
    const auto monoItem = input->getItems()[0];
    const auto stereoItem = input->getItems()[1];
    manager.setChannelConfig (0, stereoItem.first);
    // A change made on the message thread updates the text at once, with no pumping.
    ASSERT_EQ (input->getComboBox().getText(), stereoItem.second);

    // The host's automation arrives on another thread; the selection follows on the message thread.
    std::thread automation ([&] { manager.setChannelConfig (0, monoItem.first); });
    automation.join();
    EXPECT_TRUE (pumpUntil ([&] { return input->getComboBox().getText() == monoItem.second; }));
    // Extra pumping gives any write-back a chance to show up as a gesture before the count.
    pumpFor (20);
    EXPECT_EQ (gestures.countKind ("begin"), 0);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), monoItem.first);
}

TEST_F (ChannelConfigSelectTest, APendingUpdateForAClosedSelectorIsDropped)
{
    auto input = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::inputDirection);
    pumpFor (20);
    ASSERT_EQ (currentName (0), "Mono");

    // Automation from the host's thread posts an update for the selector, which closes before the
    // message thread gets to it.
    std::thread automation ([&] { manager.setChannelConfig (0, ChannelConfigId::stereo); });
    automation.join();
    // The log starts after the automated write, so it counts only what the pending update could
    // do.
    const test::ParameterEventLog edits (processor);
    // Destroying the selector before pumping leaves its posted update with no selector to refresh.
    input.reset();
    pumpFor (30);

    // The update found nothing to refresh and wrote nothing back; the automated choice stands.
    EXPECT_EQ (edits.countKind ("begin") + edits.countKind ("set") + edits.countKind ("end"), 0);
    EXPECT_EQ (manager.getCurrentChannelConfig (0), ChannelConfigId::stereo);
    // A fresh selector reads the current configuration, which shows that the automated Stereo
    // survived.
    auto reopened = ChannelConfigSelect::create (&manager, &processor, ChannelConfigSelect::inputDirection);
    EXPECT_EQ (reopened->getComboBox().getText(), "Stereo");
}

TEST (ComboBoxView, AppliesItsPropertiesAtEveryPaint)
{
    ComboBoxView view;
    view.setBounds (0, 0, 120, 24);
    auto paint = [&view]
    {
        juce::Image image (juce::Image::ARGB, 120, 24, true);
        juce::Graphics g (image);
        view.paint (g);
    };

    // Three option objects with a value and a label, then an entry that is not an object; the
    // expected count of 3 shows that this entry is left out.
    juce::Array<juce::var> options;
    for (const auto& [id, label] : {std::pair<int, const char*>{1, "Cosine"}, {2, "Linear"}, {3, "Off"}})
    {
        auto* option = new juce::DynamicObject();
        option->setProperty ("value", id);
        option->setProperty ("label", label);
        options.add (juce::var (option));
    }
    options.add (juce::var ("not an option"));
    view.setProperty ("options", options);
    view.setProperty ("value", 2);
    juce::Array<juce::var> chosen;
    // The native function records the first argument of each call, or void when there is none.
    view.setProperty ("onChange",
                      juce::var (juce::var::NativeFunction (
                          [&chosen] (const juce::var::NativeFunctionArgs& args)
                          {
                              chosen.add (args.numArguments > 0 ? args.arguments[0] : juce::var());
                              return juce::var();
                          })));
    // Colours are ARGB hex strings: ffff9898 is opaque, and aa000000 is a part-transparent black
    // for the popup's background.
    view.setProperty ("color", "ffff9898");
    view.setProperty ("popup-color", "aa000000");
    view.setProperty ("no-arrow", true);
    paint();

    auto& box = view.getComboBox();
    EXPECT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getSelectedId(), 2);
    EXPECT_EQ (box.findColour (juce::ComboBox::textColourId), juce::Colour (0xffff9898u));
    // The popup colour goes on the box's look and feel, which is where the popup menu reads it.
    EXPECT_EQ (box.getLookAndFeel().findColour (juce::PopupMenu::backgroundColourId), juce::Colour (0xaa000000u));
    EXPECT_NE (dynamic_cast<LookAndFeelNoArrow*> (&box.getLookAndFeel()), nullptr);

    // The change reaches the script's function with the chosen id.
    ASSERT_TRUE (pumpUntil ([&] { return chosen.size() == 1; }));
    EXPECT_EQ (static_cast<int> (chosen[0]), 2);

    // A second entry for an existing id renames the item in place.
    auto* renamed = new juce::DynamicObject();
    renamed->setProperty ("value", 1);
    renamed->setProperty ("label", "Cos");
    view.setProperty ("options", juce::Array<juce::var>{juce::var (renamed)});
    // The user's own choice is replaced by "value" at the next paint.
    box.setSelectedId (3, juce::dontSendNotification);
    paint();
    EXPECT_EQ (box.getItemText (0), "Cos");
    // The shorter list does not remove ids 2 and 3, so the count stays at 3.
    EXPECT_EQ (box.getNumItems(), 3);
    EXPECT_EQ (box.getSelectedId(), 2);
}

TEST (ComboBoxView, HighlightsInTheScriptsColoursAndDrawsNoArrowWithTheTextAcrossTheBox)
{
    // Paints the children too and keeps alpha, so the transparent parts stay transparent.
    const auto paintedBox = [] (ComboBoxView& view)
    {
        juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
        juce::Graphics g (image);
        view.paintEntireComponent (g, false);
        return image;
    };
    // Counts pixels that look like the arrow's green ff00ff00: green above 200 with red below 100.
    const auto greenPixels = [] (const juce::Image& image)
    {
        int count = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).getGreen() > 200 && image.getPixelAt (x, y).getRed() < 100 ? 1 : 0;
        return count;
    };

    ComboBoxView view;
    view.setBounds (0, 0, 94, 24);
    // "highlight-color" is the highlighted item's background, "highlight-background-color" its
    // text, on both looks.
    view.setProperty ("highlight-color", "ffff9898");
    view.setProperty ("highlight-background-color", "ff232323");
    view.setProperty ("arrow-color", "ff00ff00");
    const auto withArrow = paintedBox (view);
    auto& box = view.getComboBox();
    EXPECT_EQ (box.getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (0xffff9898u));
    EXPECT_EQ (box.getLookAndFeel().findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff232323u));
    EXPECT_GT (greenPixels (withArrow), 10) << "the plain look draws its arrow";

    view.setProperty ("no-arrow", true);
    const auto withoutArrow = paintedBox (view);
    // Setting no-arrow swaps the box's look to LookAndFeelNoArrow, which must carry over the
    // highlight colours set before.
    ASSERT_NE (dynamic_cast<LookAndFeelNoArrow*> (&box.getLookAndFeel()), nullptr);
    EXPECT_EQ (box.getLookAndFeel().findColour (juce::PopupMenu::highlightedBackgroundColourId),
               juce::Colour (0xffff9898u));
    EXPECT_EQ (box.getLookAndFeel().findColour (juce::PopupMenu::highlightedTextColourId), juce::Colour (0xff232323u));
    EXPECT_EQ (greenPixels (withoutArrow), 0);

    // Without the arrow the text ends short of the skin's chevron, at the box's right end.
    auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
    ASSERT_NE (label, nullptr);
    // The box's first child is its label, and the label's right edge must stay within the no-arrow
    // look's text area.
    EXPECT_LE (label->getRight(), LookAndFeelNoArrow::textArea (box).getRight());
}

TEST (ComboBoxView, TextGrowsWithTheBoxAndFitsTheLongestChoiceUnnarrowedClearOfTheChevron)
{
    // The output selector at the smallest, the default and a large window size.
    struct Case
    {
        int width, height;
    };
    // Sizes from 58 x 16 to 160 x 43, in increasing order so the test can check that the font
    // height never shrinks.
    const Case cases[]{{58, 16}, {94, 26}, {154, 43}, {160, 43}};
    float previousHeight = 0.0f;
    for (const auto& c : cases)
    {
        ComboBoxView view;
        auto& box = view.getComboBox();
        box.addItem ("Mono", 1);
        box.addItem ("Binaural(ZUD)", 2);
        box.addItem ("Stereo", 3);
        box.setSelectedId (2, juce::dontSendNotification);
        // A transparent background and outline leave only the text with alpha, which the column
        // scan relies on.
        view.setProperty ("background-color", "00000000");
        view.setProperty ("outline-color", "00000000");
        view.setProperty ("color", "ffff9898");
        view.setProperty ("no-arrow", true);
        view.setBounds (0, 0, c.width, c.height);
        juce::Image image (juce::Image::ARGB, c.width, c.height, true);
        {
            juce::Graphics g (image);
            view.paintEntireComponent (g, false);
        }

        auto* label = dynamic_cast<juce::Label*> (box.getChildComponent (0));
        ASSERT_NE (label, nullptr);
        const auto font = label->getLookAndFeel().getLabelFont (*label);
        // The label's area less its border is where text can go; the longest item must fit there
        // at full width.
        const auto textArea = label->getBorderSize().subtractedFrom (label->getLocalBounds());
        EXPECT_EQ (label->getMinimumHorizontalScale(), 1.0f) << "letters are never narrowed";
        EXPECT_LE (font.getStringWidthFloat ("Binaural(ZUD)"), static_cast<float> (textArea.getWidth()))
            << c.width << " x " << c.height;
        EXPECT_GE (font.getHeight(), previousHeight) << c.width << " x " << c.height;
        // For 94 x 26 the text must end by 94 - 0.38 * 26 = 84.12, and textHeightShare caps the
        // font at that share of 26.
        EXPECT_LE (font.getHeight(), c.height * LookAndFeelNoArrow::textHeightShare);
        // The skins' chevron lies within about 0.38 box heights of the right end.
        EXPECT_LE (static_cast<float> (label->getX() + textArea.getRight()), c.width - 0.38f * c.height);

        // Drawn: the text reaches at least most of the way to the chevron, and no further.
        int last = -1;
        // Finds the rightmost column with a pixel above alpha 60: it must lie beyond 47 for a
        // width of 94, and short of the chevron's limit.
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < c.height; ++y)
                if (image.getPixelAt (x, y).getAlpha() > 60)
                    last = std::max (last, x);
        EXPECT_GT (last, c.width / 2) << c.width << " x " << c.height;
        EXPECT_LT (static_cast<float> (last), c.width - 0.38f * c.height) << c.width << " x " << c.height;
        previousHeight = font.getHeight();
    }
    // The last case, 160 x 43, sets previousHeight, which must exceed 20.
    EXPECT_GT (previousHeight, 20.0f) << "a large box has large text";
}
