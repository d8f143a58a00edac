/*
 * Exposes a drop-down list to the script layer by matching each script property by name and
 * turning it into a selection, list items, a change callback, a colour or a look-and-feel switch
 * on the wrapped combo box. The stored properties are replayed in paint, so a change takes effect
 * at the next repaint and every property is reapplied each time. Popup colours go to both owned
 * look-and-feels, so switching to the arrowless one keeps them. The destructor detaches the box
 * from them.
 */
#include "ui/ComboBoxView.h"

namespace zozavodi
{
namespace
{
    const juce::Identifier valueProperty ("value");
    const juce::Identifier backgroundColorProperty ("background-color");
    const juce::Identifier colorProperty ("color");
    const juce::Identifier optionsProperty ("options");
    const juce::Identifier onChangeProperty ("onChange");
    const juce::Identifier arrowColorProperty ("arrow-color");
    const juce::Identifier buttonColorProperty ("button-color");
    const juce::Identifier focusedOutlineColorProperty ("focused-outline-color");
    const juce::Identifier outlineColorProperty ("outline-color");
    const juce::Identifier popupColorProperty ("popup-color");
    const juce::Identifier highlightColorProperty ("highlight-color");
    const juce::Identifier highlightBackgroundColorProperty ("highlight-background-color");
    const juce::Identifier noArrowProperty ("no-arrow");

    // Any var is read through its text form, so a number and a string both pass through
    // Colour::fromString.
    juce::Colour colourFrom (const juce::var& value)
    {
        return juce::Colour::fromString (value.toString());
    }
} // namespace

ComboBoxView::ComboBoxView()
{
    comboBox.setLookAndFeel (&plainLookAndFeel);
    addAndMakeVisible (comboBox);
}

ComboBoxView::~ComboBoxView()
{
    // The box is detached so it holds no pointer to a look-and-feel member while the members are
    // torn down.
    comboBox.setLookAndFeel (nullptr);
}

void ComboBoxView::paint (juce::Graphics& g)
{
    blueprint::View::paint (g);
    // Each paint reapplies every stored property. Applying one again gives the same result, except
    // that "options" only adds or renames items and never removes one.
    for (const auto& property : props)
        applyProperty (property.name, property.value);
}

void ComboBoxView::resized()
{
    // The box fills the view before the base class lays out anything else.
    comboBox.setBounds (0, 0, getWidth(), getHeight());
    blueprint::View::resized();
}

void ComboBoxView::setPopupColour (int colourId, const juce::var& value)
{
    // Written to both look-and-feels, so the popup keeps its colours when "no-arrow" moves the box
    // onto the other one.
    plainLookAndFeel.setColour (colourId, colourFrom (value));
    noArrowLookAndFeel.setColour (colourId, colourFrom (value));
}

void ComboBoxView::applyProperty (const juce::Identifier& name, const juce::var& value)
{
    if (name == valueProperty)
    {
        // The var is cast to an item id. The change notification is asynchronous, so onChange runs
        // later rather than inside this call.
        comboBox.setSelectedId (static_cast<int> (value), juce::sendNotificationAsync);
    }
    else if (name == backgroundColorProperty)
    {
        comboBox.setColour (juce::ComboBox::backgroundColourId, colourFrom (value));
    }
    else if (name == colorProperty)
    {
        comboBox.setColour (juce::ComboBox::textColourId, colourFrom (value));
    }
    else if (name == optionsProperty)
    {
        // Anything other than an array is ignored. Items are matched by id: a new id is appended
        // and an existing one is relabelled, while ids absent from the new array stay in the list.
        if (const auto* options = value.getArray())
        {
            for (const auto& option : *options)
            {
                if (! option.isObject())
                    continue;
                // An object without "value" reads as void, which casts to 0, so the check below
                // skips it.
                const auto id = static_cast<int> (option["value"]);
                const auto label = option["label"].toString();
                // The framework takes 0 for "nothing selected" and refuses it as an item id.
                if (id == 0)
                    continue;
                if (comboBox.indexOfItemId (id) < 0)
                    comboBox.addItem (label, id);
                else
                    comboBox.changeItemText (id, label);
            }
        }
    }
    else if (name == onChangeProperty)
    {
        // Only a callable value replaces onChange; any other value leaves the previous callback in
        // place.
        if (value.isMethod())
        {
            // The var is captured by value, so the script function lives as long as the lambda. It
            // is called with no this object and one argument, the selected id, which is 0 when
            // nothing is selected.
            comboBox.onChange = [this, callback = value]
            {
                const juce::var selected (comboBox.getSelectedId());
                callback.getNativeFunction() (juce::var::NativeFunctionArgs (juce::var(), &selected, 1));
            };
        }
    }
    else if (name == arrowColorProperty)
    {
        comboBox.setColour (juce::ComboBox::arrowColourId, colourFrom (value));
    }
    else if (name == buttonColorProperty)
    {
        comboBox.setColour (juce::ComboBox::buttonColourId, colourFrom (value));
    }
    else if (name == focusedOutlineColorProperty)
    {
        comboBox.setColour (juce::ComboBox::focusedOutlineColourId, colourFrom (value));
    }
    else if (name == outlineColorProperty)
    {
        comboBox.setColour (juce::ComboBox::outlineColourId, colourFrom (value));
    }
    else if (name == popupColorProperty)
    {
        setPopupColour (juce::PopupMenu::backgroundColourId, value);
    }
    else if (name == highlightColorProperty)
    {
        setPopupColour (juce::PopupMenu::highlightedBackgroundColourId, value);
    }
    else if (name == highlightBackgroundColorProperty)
    {
        setPopupColour (juce::PopupMenu::highlightedTextColourId, value);
    }
    else if (name == noArrowProperty)
    {
        // Once set, the arrowless look-and-feel stays whatever value "no-arrow" has, because no
        // property switches back to the plain one.
        if (&comboBox.getLookAndFeel() != &noArrowLookAndFeel)
            comboBox.setLookAndFeel (&noArrowLookAndFeel);
    }
}
} // namespace zozavodi
