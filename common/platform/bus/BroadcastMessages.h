#pragma once

#include <QString>
#include <QtGlobal>

// Registered messages broadcast to every listener of the session, the way the desktop
// platform broadcasts a registered window message to all top-level windows.
//
// An id is this process's handle for a message name. It is derived from the name
// (FNV-1a of the case-folded UTF-8 name, folded into 0xC000..0xFFFF), so the same name
// gives the same id in every process unless two names of one process collide; then
// the later one takes the next free id. The bus carries the name, never the id, so
// a collision never mixes messages up between processes.
namespace platform {

inline constexpr quint32 kFirstMessageId = 0xC000;
inline constexpr quint32 kLastMessageId = 0xFFFF;
inline constexpr int kMaxMessageNameLength = 255;

// The id of message NAME (names compare without regard to case); registers it on
// first use. 0 when NAME is empty or longer than kMaxMessageNameLength.
quint32 RegisterMessage(const QString& name);
// The id of NAME when this process registered it, else 0.
quint32 RegisteredMessageId(const QString& name);
// The name registered under ID (as first spelled), or a null string.
QString RegisteredMessageName(quint32 id);

// Sends message ID with its two values to every listener of the session, this
// process's listeners included, without waiting for them. Without a session bus only
// this process's listeners receive it. False when ID was never registered here.
bool Broadcast(quint32 id, quint32 wParam, quint32 lParam);

}  // namespace platform
