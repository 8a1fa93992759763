#pragma once

// What must reach the window system before the window thread blocks: a clipping run
// sleeps and computes on the window thread, so a frame or cursor change that is still
// queued in the client would show only after it.

// Returns once the window system has carried out every request sent so far (on X11 a
// round trip to the server). Nothing to do on other platforms.
void SyncWindowSystem();

// The busy cursor over every window of the program for as long as it lives, on the
// screen at once.
class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
