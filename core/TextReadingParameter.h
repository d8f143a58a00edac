#pragma once

#include "core/ParameterText.h"

#include <utility>

namespace zozavodi
{
/** An integer, bool or choice parameter that reads a typed text only when the text names one of
    its values; any other text reads as NaN (see ParameterText), where the framework would pick its
    lowest value. Float parameters get the same from their value-from-text function. */
template <typename ParameterType> class TextReadingParameter : public ParameterType
{
public:
    template <typename... Args>
    explicit TextReadingParameter (Args&&... args)
        : ParameterType (std::forward<Args> (args)...)
    {
    }

    float getValueForText (const juce::String& text) const override
    {
        return ParameterText::normalisedFor (static_cast<const ParameterType&> (*this), text);
    }

    /** The framework's integer parameter calls itself continuous, so hosts would be told it has no
        steps and offer values between them. */
    bool isDiscrete() const override { return true; }
};
} // namespace zozavodi
