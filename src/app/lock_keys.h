#pragma once

// The state of the Caps, Num and Scroll Lock keys, read from the X server's keyboard
// indicators. Where that cannot be asked (another platform), all three read as off.

struct LockKeyState {
    bool caps = false;
    bool num = false;
    bool scroll = false;
};

LockKeyState QueryLockKeys();
