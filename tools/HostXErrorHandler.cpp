/*
 * Installs an Xlib error handler that discards each X error, so the process continues.
 */
#include "HostXErrorHandler.h"

#include <X11/Xlib.h>

namespace zozavodi
{
namespace
{
    int ignoreError (Display*, XErrorEvent*)
    {
        return 0;
    }
} // namespace

void installHostXErrorHandler()
{
    XSetErrorHandler (ignoreError);
}
} // namespace zozavodi
