// Default options for the sanitizer builds, read by the runtime at start-up, so that a test run
// straight from its executable behaves as under CTest. The suppressed reports are third-party
// code's; the files say why.
#if defined(DODARIR_SANITIZER_SUPPRESSIONS)

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1:suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/ubsan.supp";
}

extern "C" const char* __lsan_default_options() { return "suppressions=" DODARIR_SANITIZER_SUPPRESSIONS "/lsan.supp"; }

#endif
