// Default options for the sanitizer builds, read by the runtime at start-up, so that a test run
// straight from its executable behaves as under CTest. The suppressed reports are third-party
// code's; the files say why.
#if defined(DODARIR_SANITIZER_SUPPRESSIONS)

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}

extern "C" const char* __lsan_default_options()
{
    return "suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/lsan.supp";
}

extern "C" const char* __tsan_default_options()
{
    return "suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/tsan.supp";
}

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <initializer_list>

namespace
{
// LeakSanitizer names a leak's module only while it is loaded, and the OpenGL driver is unloaded
// when its display closes: its leaks would come from an unknown module that no suppression can
// name. Loaded here and never unloaded, the driver keeps its name.
[[maybe_unused]] const bool openGLDriverKeptLoaded = []
{
    for (const auto* library : {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"})
        dlopen (library, RTLD_LAZY | RTLD_NODELETE);
    return true;
}();
} // namespace
#endif

#endif
