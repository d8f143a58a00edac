/*
 * Counts every buffer swap in the process by defining glXSwapBuffers here, counting the call and
 * then handing it on to the next definition that dlsym finds. On the first swap only, the renderer
 * string is read from the context current at that moment, so getRenderer gives an empty string
 * until some context has swapped.
 */
#include "SwapCounter.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <atomic>
#include <dlfcn.h>
#include <mutex>

namespace zozavodi
{
namespace
{
    std::atomic<std::uint64_t> swaps{0};
    std::once_flag rendererRead;
    std::atomic<bool> rendererKnown{false};
    std::string rendererName;
} // namespace

std::uint64_t SwapCounter::getNumSwaps() noexcept
{
    return swaps.load();
}

std::string SwapCounter::getRenderer()
{
    return rendererKnown.load() ? rendererName : std::string();
}

void SwapCounter::swapped() noexcept
{
    ++swaps;
    std::call_once (rendererRead,
                    []
                    {
                        if (const auto* name = glGetString (GL_RENDERER))
                            rendererName = reinterpret_cast<const char*> (name);
                        // Stored after the name is written, so a reader of getRenderer that sees
                        // true also sees the finished name.
                        rendererKnown = true;
                    });
}
} // namespace zozavodi

// Exported from the tool (see CMakeLists.txt): a loaded plug-in's calls resolve here first.
extern "C" void glXSwapBuffers (Display* display, GLXDrawable drawable)
{
    using Swap = void (*) (Display*, GLXDrawable);
    // Looked up once, on the first call; if no later definition exists the pointer is null, and
    // swaps are still counted but never shown.
    static const auto driverSwap = reinterpret_cast<Swap> (dlsym (RTLD_NEXT, "glXSwapBuffers"));
    zozavodi::SwapCounter::swapped();
    if (driverSwap != nullptr)
        driverSwap (display, drawable);
}
