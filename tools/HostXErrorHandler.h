#pragma once

namespace zozavodi
{
/** Main thread, once: X errors are ignored, as hosts do, instead of ending the process (Xlib's
    default). A window without a window manager draws some (properties named by atoms that only
    a window manager makes). */
void installHostXErrorHandler();
} // namespace zozavodi
