#pragma once

#include <array>

namespace zozavodi
{
/** The element types the script user interface may create, in the order the editor registers
    them. Each name stands for one native view class. */
extern const std::array<const char*, 32> viewTypeNames;
} // namespace zozavodi
