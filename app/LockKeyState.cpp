#include "app/LockKeyState.h"

#include <QGuiApplication>

#ifdef QUORVANE_HAVE_X11
// Last: X11's headers define macros (None, Bool, KeyPress) that clash with Qt's names.
#include <X11/XKBlib.h>
#endif

std::optional<LockKeys> QueryLockKeys()
{
#ifdef QUORVANE_HAVE_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    unsigned int lights = 0;
    if (XkbGetIndicatorState(display, XkbUseCoreKbd, &lights) != 0)
        return std::nullopt;
    // The core keyboard's first three indicators: Caps Lock, Num Lock, Scroll Lock.
    return LockKeys{(lights & 1u) != 0, (lights & 2u) != 0, (lights & 4u) != 0};
#else
    return std::nullopt;
#endif
}
