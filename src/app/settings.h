#pragma once

// What the window remembers between runs (QSettings of the application's organisation
// and name): the shape chosen for each side ("random" or a catalogue name), the operation
// Start Clipping makes (Edit > Operation), the folders
// the open and export dialogs start in, and the main window's geometry. A solid opened
// from a file is not remembered: its side keeps the shape chosen before it.

class CChildView;
class QMainWindow;

// Choices into the scene's globals (the pair is not rebuilt), folders into the view.
void RestoreChoices(CChildView& view);
void RememberChoices(const CChildView& view);

// False when no geometry was remembered (or it no longer fits a screen).
bool RestoreWindowGeometry(QMainWindow& window);
void RememberWindowGeometry(const QMainWindow& window);
