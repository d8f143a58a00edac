#pragma once

#include <utility>

namespace zozavodi
{
/** A parameter that hosts may show and store but not automate (configuration and distance
    settings, whose change rebuilds or recomputes heavy state). */
template <typename ParameterType> class UnautomatableParameter : public ParameterType
{
public:
    template <typename... Args>
    explicit UnautomatableParameter (Args&&... args)
        : ParameterType (std::forward<Args> (args)...)
    {
    }

    bool isAutomatable() const override { return false; }
};
} // namespace zozavodi
