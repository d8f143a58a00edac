#pragma once

#include <cstdint>
#include <string>

namespace zozavodi
{
/** Counts the frames that every OpenGL context of the process shows, whatever the driver: the
    tool defines glXSwapBuffers itself and exports it, so that a plug-in loaded into the process
    binds its swaps to it; each is counted and handed on to the driver's own. */
class SwapCounter
{
public:
    /** Any thread. */
    static std::uint64_t getNumSwaps() noexcept;

    /** The renderer of the first context that swapped ("" before any did), as the driver names
        it: "llvmpipe" is software rendering. */
    static std::string getRenderer();

    /** Called by the exported glXSwapBuffers, on the thread that swaps, with its context current. */
    static void swapped() noexcept;
};
} // namespace zozavodi
