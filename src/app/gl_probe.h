#pragma once

// Before the main window is made: can this process draw with OpenGL at all? The view
// cannot live without a context (Qt's backing store crashes under a widget whose
// context failed), so the program stops early instead.

#include <cstdio>

class QString;

// Whether a context of the default surface format can be made and made current on an
// offscreen surface. Qt's own warnings of a failing probe are held back.
bool CanMakeGLContext();

// Whether the platform plugin puts windows on a screen someone sees (not "offscreen" or
// "minimal").
bool PlatformShowsWindows(const QString& platformName);

// The probe and its failure report: on a platform without windows, or without a
// context, one line on err and, where windows can be shown, the "ChoosePixelFormat
// failed" box. False means the program must end (with status 1).
bool RequireOpenGL(std::FILE* err = stderr);
