#pragma once

#include <QString>
#include <QStringList>

// Shortcuts to programs. The programs name a shortcut as a ".lnk" file; on this
// platform the shortcut is a freedesktop desktop entry with the same base name and the
// extension ".desktop" ("Tarvik Wenlo.lnk" becomes "Tarvik Wenlo.desktop"), which the
// desktop and the programs menu show under that name.
namespace platform {

struct ShortcutRequest {
  QString shortcutFile;  // the shortcut as the programs name it ("X.lnk" or "X.desktop")
  QString target;        // the program the shortcut starts, an absolute path
  QString description;   // shown as the entry's comment
  QString iconFile;      // a picture file; a program file gives no icon of its own
  // The menu categories of the freedesktop menu specification ("Settings",
  // "HardwareSettings"); none files the entry under the menu's catch-all.
  QStringList categories = {};
  // The window class of the program's windows (X11's WM_CLASS), so that docks and task
  // bars tell its windows by this entry; empty when unknown.
  QString startupWmClass = {};
};

// The file that stands for the shortcut PATH here: a ".lnk" name takes ".desktop" in
// its place; any other name is already the platform's and stays as it is.
QString ShortcutFile(const QString& path);

// The text of the desktop entry for REQUEST (UTF-8). Empty when the target or the name
// cannot be written as a desktop entry (not absolute, a line break or a "=" in it), or a
// category is no single word.
QByteArray DesktopEntryText(const ShortcutRequest& request);

// Writes the desktop entry at ShortcutFile(shortcutFile), replacing an older file
// atomically (a link at that place is replaced, never written through). Its folder must
// exist. The entry is executable, as file managers want of a launcher they may start.
// True when the entry is on disk.
bool CreateShortcut(const ShortcutRequest& request);

// Removes the shortcut PATH: the file of that name and, for a ".lnk" name, the desktop
// entry that stands for it. A link is removed as a link. True when neither exists
// afterwards.
bool RemoveShortcut(const QString& path);

}  // namespace platform
