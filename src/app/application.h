#pragma once

// Process-wide setup shared by main() and the GUI tests.

class QString;

// The GL surface every window asks for: RGBA with 24 colour bits, 32 depth bits (the
// driver may give fewer), double-buffered, compatibility profile for the fixed-function
// pipeline. Must run before the QApplication is constructed.
void SetDefaultSurfaceFormat();

// Application and organisation names, desktop file name and window icon.
void SetApplicationIdentity();

// The fixed seed of the QUILMORA_SEED variable, read when the command line gives none.
// Returns false (with a message on stderr) when the variable is set but is not a whole
// number from 0 to 4294967295.
bool ApplySeedFromEnvironment();

// Around the construction of the QApplication: Qt's messages are held back meanwhile and
// passed on once it exists. When no platform plugin starts (no display, or one that
// cannot be reached), Qt would print several lines and abort; the program prints one
// line instead, "quilmora: cannot open the display ...", and ends with status 1.
void HoldStartupMessages();
void ReleaseStartupMessages();

// Gives the pages that freed memory leaves unused back to the system (glibc's
// malloc_trim), after the large releases: a reset, a clipping run, a merge, the end of
// the live mode. The allocator keeps freed memory for reuse in one arena per thread that
// allocated it, and the clipping run allocates on every worker thread: without this the
// resident size climbed for minutes, each arena in turn reaching the high-water mark of
// the largest run it took part in.
void ReturnFreedMemory();
