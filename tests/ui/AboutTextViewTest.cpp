/*
 * Tests AboutTextView, whose text and font properties reach its text editor only when it paints,
 * so each test paints before it checks anything.
 */
#include "ui/AboutTextView.h"

#include <gtest/gtest.h>
#include <limits>

using namespace zozavodi;

namespace
{
// The view reads its script properties when it paints.
void paint (AboutTextView& view)
{
    // A cleared image of the view's size gives the painting somewhere to go; nothing reads it.
    juce::Image image (juce::Image::ARGB, view.getWidth(), view.getHeight(), true);
    juce::Graphics g (image);
    view.paintEntireComponent (g, true);
}
} // namespace

TEST (AboutTextView, TheTextEditorFillsTheViewAndCannotBeEdited)
{
    AboutTextView view;
    view.setBounds (10, 20, 300, 200);
    const auto& editor = view.getTextEditor();
    // The editor's bounds are local to the view, so the view's own offset of 10, 20 does not show.
    EXPECT_EQ (editor.getBounds(), juce::Rectangle<int> (0, 0, 300, 200));
    EXPECT_TRUE (editor.isVisible());
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_TRUE (editor.isMultiLine());
}

TEST (AboutTextView, ANewTextReplacesTheWholeText)
{
    AboutTextView view;
    view.setBounds (0, 0, 300, 200);
    view.setProperty (AboutTextView::textProperty, "Dodarir Zuza\nversion 1.10.0");
    EXPECT_TRUE (view.getTextEditor().isEmpty()) << "read when painted";
    paint (view);
    EXPECT_EQ (view.getTextEditor().getText(), "Dodarir Zuza\nversion 1.10.0");

    // A second text replaces the first rather than being added to it.
    view.setProperty (AboutTextView::textProperty, "Credits");
    paint (view);
    EXPECT_EQ (view.getTextEditor().getText(), "Credits");
}

TEST (AboutTextView, AFontSizeAppliesTheFaceOnlyWhenTheHeightChanges)
{
    AboutTextView view;
    view.setBounds (0, 0, 300, 200);
    const auto& editor = view.getTextEditor();
    view.setProperty (AboutTextView::textProperty, "line");
    paint (view);
    const auto defaultFont = editor.getFont();
    // The named face must differ from the default, or the later checks could not tell whether it
    // was applied.
    ASSERT_NE (defaultFont.getTypefaceName(), AboutTextView::fontName);
    const auto defaultTextHeight = editor.getTextHeight();

    // The height it already has: the font is left alone.
    view.setProperty (AboutTextView::fontSizeProperty, static_cast<double> (defaultFont.getHeight()));
    paint (view);
    EXPECT_EQ (editor.getFont().getTypefaceName(), defaultFont.getTypefaceName());

    // A bad size from the script keeps the font.
    view.setProperty (AboutTextView::fontSizeProperty, std::numeric_limits<double>::quiet_NaN());
    // A NaN height leaves both the face name and the height as they were.
    paint (view);
    EXPECT_EQ (editor.getFont().getTypefaceName(), defaultFont.getTypefaceName());
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), defaultFont.getHeight());

    // A new height: the named face at that height, plain, on the text already there.
    view.setProperty (AboutTextView::fontSizeProperty, 30);
    paint (view);
    EXPECT_EQ (editor.getFont().getTypefaceName(), AboutTextView::fontName);
    EXPECT_FLOAT_EQ (editor.getFont().getHeight(), 30.0f);
    EXPECT_EQ (editor.getFont().getStyleFlags(), juce::Font::plain);
    // A 30-pixel face makes the laid-out text taller than it is at the default height.
    EXPECT_GT (editor.getTextHeight(), defaultTextHeight);

    // Text that arrives later takes the current font.
    view.setProperty (AboutTextView::textProperty, "another line");
    paint (view);
    // A reference editor with multi-line wrapping, 1.2 line spacing, the same size and the named
    // face at 30 gives the height the view's editor should reach if the new text took the current
    // font.
    EXPECT_EQ (editor.getTextHeight(),
               []
               {
                   juce::TextEditor reference;
                   reference.setMultiLine (true, true);
                   reference.setLineSpacing (1.2f);
                   reference.setBounds (0, 0, 300, 200);
                   reference.setFont (juce::Font (AboutTextView::fontName, 30.0f, juce::Font::plain));
                   reference.setText ("another line", false);
                   return reference.getTextHeight();
               }());
}
