#include "core/AttenuationCurve.h"

namespace zozavodi
{
namespace
{
    const std::map<AttenuationCurve, juce::String>& curveNames()
    {
        static const std::map<AttenuationCurve, juce::String> names {
            { AttenuationCurve::Cosine, "Cosine" },
            { AttenuationCurve::Linear, "Linear" },
            { AttenuationCurve::Off, "Off" },
        };
        return names;
    }
} // namespace

const std::map<AttenuationCurve, juce::String>& attenuationCurveNames = curveNames();

int getAttenuationCurveIndex (AttenuationCurve curve)
{
    int index = 0;
    for (const auto& entry : curveNames())
    {
        if (entry.first == curve)
            return index;
        ++index;
    }
    return index;
}
} // namespace zozavodi
