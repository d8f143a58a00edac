// Default options for the sanitizer builds, read by the runtime at start-up, so that a test run
// straight from its executable behaves as under CTest. The suppressed reports are third-party
// code's; the files say why.
#if defined(DODARIR_SANITIZER_SUPPRESSIONS)

#include <cstdlib>
#include <cstring>

// In GCC's combined runtime the first check of the undefined-behaviour sanitizer in a process,
// even a suppressed one, sets the report path anew from these options: without the log_path that
// AddressSanitizer was given (ASAN_OPTIONS), its reports and LeakSanitizer's would go to standard
// error from then on. UBSAN_OPTIONS, read after these, may still name its own. The runtime asks
// while it starts, so nothing here allocates.
extern "C" const char* __ubsan_default_options()
{
    static char options[4096] =
        "print_stacktrace=1:halt_on_error=1:suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/ubsan.supp";
    const char* asanOptions = std::getenv ("ASAN_OPTIONS");
    for (const char* at = asanOptions; at != nullptr && *at != '\0'; ++at)
    {
        if ((at == asanOptions || at[-1] == ':') && std::strncmp (at, "log_path=", 9) == 0)
        {
            const auto used = std::strlen (options);
            const auto length = std::strcspn (at, ":");
            if (used + 1 + length < sizeof (options) && std::strstr (options, ":log_path=") == nullptr)
            {
                options[used] = ':';
                std::memcpy (options + used + 1, at, length);
                options[used + 1 + length] = '\0';
            }
            break;
        }
    }
    return options;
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
