#include "ui/GenericLabelListener.h"

#include "core/ApvtsManager.h"
#include "ui/LabelViewBase.h"

#include <cmath>
#include <limits>

namespace zozavodi
{
GenericLabelListener::GenericLabelListener (ApvtsManager& manager, LabelViewBase& ownerView, const juce::String& id)
    : apvtsManager (&manager)
    , owner (&ownerView)
    , paramId (&id)
{
}

GenericLabelListener::~GenericLabelListener() = default;

void GenericLabelListener::labelTextChanged (juce::Label*) {}

void GenericLabelListener::editorShown (juce::Label*, juce::TextEditor&)
{
    owner->setEditing (true);
}

void GenericLabelListener::editorHidden (juce::Label* label, juce::TextEditor&)
{
    owner->setEditing (false);
    if (label == nullptr)
        return;

    // The label already holds the typed text, however the editor closed. Text that is no number
    // changes nothing; the next refresh shows the value again.
    if (const auto value = getValueFromText (*label))
    {
        beginGesture (*paramId);
        setValue (*paramId, *value);
        endGesture (*paramId);
    }
}

std::optional<float> GenericLabelListener::getValueFromText (const juce::Label& label)
{
    if (const auto number = parseNumber (label.getText()))
        return toFloat (*number);
    return std::nullopt;
}

void GenericLabelListener::beginGesture (const juce::String& id)
{
    apvtsManager->beginChangeGesture (id);
}

void GenericLabelListener::endGesture (const juce::String& id)
{
    apvtsManager->endChangeGesture (id);
}

void GenericLabelListener::setValue (const juce::String& id, float value)
{
    apvtsManager->setValue (id, value);
}

std::optional<double> GenericLabelListener::parseNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    auto start = trimmed.getCharPointer();
    if (*start == '+' || *start == '-')
        ++start;

    // The framework's reader turns text without a leading number into 0, and reads "nan" and
    // "inf": only a digit, or a point before a digit, starts a number here.
    const auto startsWithDigit = start.isDigit() || (*start == '.' && (start + 1).isDigit());
    if (! startsWithDigit)
        return std::nullopt;

    const auto value = trimmed.getDoubleValue();
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

float GenericLabelListener::toFloat (double value) noexcept
{
    constexpr auto largest = static_cast<double> (std::numeric_limits<float>::max());
    return static_cast<float> (juce::jlimit (-largest, largest, value));
}

double GenericLabelListener::degreesToRadians (double degrees) noexcept
{
    return degrees * 6.283185307179586 / 360.0;
}
} // namespace zozavodi
