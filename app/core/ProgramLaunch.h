#pragma once

#include <QString>
#include <QStringList>

// How the main program starts other programs: with and without waiting, the tray
// program beside it and the desktop's web browser. Every program starts from an
// argument vector through the platform's launcher (platform::CurrentLauncher(), the
// seam tests replace); nothing runs through a shell. The version text is
// GetSoftwareVersion in app/core/SoftwareVersion.h.

// ARGUMENTS, written as a command line's arguments, as separate words: blanks
// separate them, double quotes group them ("a b" is one word, three double quotes
// stand for one literal quote). No shell expansion of any kind.
QStringList SplitArguments(const QString& arguments);

// Brings this program's window WINDOW_TITLE forward (window directory Activate), then
// opens PATH with ARGUMENTS: an executable file runs, any other file goes to the
// desktop's opener. Does not wait. An empty path does nothing.
void LaunchProgram(const QString& path, const QString& arguments, const QString& windowTitle);

// Opens PATH with ARGUMENTS like LaunchProgram and returns when the started process
// has ended; at once when nothing could be started. Meanwhile a local event loop keeps
// the program's windows painted and answering the desktop and the bus, but holds back
// mouse and keyboard input until the process has ended. Without an application object
// it blocks instead.
void RunAndWait(const QString& path, const QString& arguments);

// Starts "glimmet" from this program's folder, unless a window titled
// "Tarvik Wenlo Glimmet" exists (the tray program is already running).
void StartTrayProgram();

// Opens URL in the desktop's web browser through the process launcher, which chooses
// the browser. 0 when the browser process was created, -1 otherwise: also for anything
// that is not a web address (platform::IsWebAddress), such as an empty text, a local
// path, another scheme or a text that reads as an option; in debug mode the refusal
// goes to standard error.
int OpenInBrowser(const QString& url);
