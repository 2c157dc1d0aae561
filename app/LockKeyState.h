// The state of the Caps Lock, Num Lock and Scroll Lock keys, for the status bar. Qt has no
// call for it; on X11 the keyboard's indicator lights tell.
#pragma once

#include <optional>

struct LockKeys {
    bool caps = false;
    bool num = false;
    bool scroll = false;
    friend bool operator==(const LockKeys&, const LockKeys&) = default;
};

// Nothing when the windowing system does not tell (Wayland, offscreen).
std::optional<LockKeys> QueryLockKeys();
