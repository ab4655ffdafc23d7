#pragma once

#include <QString>

// The names this suite uses on the D-Bus session bus. Programs of other makers speak
// the same protocol (PROTOCOL.md), so these texts never change.
namespace platform {

// Every titled window owns the bus name kWindowNamePrefix + the lower-case hex digits
// of its title's UTF-8 bytes, and exports its object at kWindowPathPrefix + the same
// digits. The leading "t" keeps the last element from starting with a digit.
inline constexpr char kWindowNamePrefix[] = "io.tarvik.Window.t";
inline constexpr char kWindowPathPrefix[] = "/io/tarvik/Window/t";
inline constexpr char kWindowInterface[] = "io.tarvik.Window";
inline constexpr char kWindowClose[] = "Close";
inline constexpr char kWindowActivate[] = "Activate";
// Activate with an XDG activation token (s): on Wayland the compositor lets a window
// come forward only with a token from the program the user acted in.
inline constexpr char kWindowActivateWithToken[] = "ActivateWithToken";

// Registered messages travel as the signal kBroadcastInterface.kBroadcastSignal with
// the arguments (s name, u wParam, u lParam).
inline constexpr char kBroadcastPath[] = "/io/tarvik/Broadcast";
inline constexpr char kBroadcastInterface[] = "io.tarvik.Broadcast";
inline constexpr char kBroadcastSignal[] = "Message";
inline constexpr char kBroadcastSignature[] = "suu";

// A bus name holds at most 255 characters, so a title can take at most this many
// UTF-8 bytes to be found across processes.
inline constexpr int kMaxBusTitleBytes = 118;

// The bus name of the window TITLE; empty when the title is empty or too long.
QString WindowBusName(const QString& title);
// The object path of the window TITLE; empty when the title is empty or too long.
QString WindowObjectPath(const QString& title);
// The title encoded in a window bus name; a null string when NAME is not one.
QString TitleFromWindowBusName(const QString& name);

}  // namespace platform
