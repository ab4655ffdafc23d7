#pragma once

#include <QString>
#include <QStringView>

// The result text of a download that brought its whole file; every other text is a
// failure. Callers compare with this, never with a copy of the words.
inline constexpr QStringView kDownloadSuccess = u"Success";

// Why a download did not bring its file, in classes a person can act on. The result
// texts of a download stay as they are; this says what lies behind them.
enum class DownloadCause {
  None,              // the download succeeded, or has not run
  NotReachable,      // no connection to the server (refused, unknown name, no route)
  TimedOut,          // the connection or the answer did not come in time
  HttpStatus,        // the server answered with a status other than success
  RedirectRefused,   // a redirect that is not followed (a loop, too many, not http/https)
  SignatureRefused,  // the file came but its signature did not pass
  TooLarge,          // the body is larger than what the caller keeps
  CannotWrite,       // the file could not be written on this computer
  NoAnswer,          // the server closed or answered with something that is not HTTP
};

struct DownloadFailure {
  DownloadCause cause = DownloadCause::None;
  int httpStatus = 0;  // with HttpStatus: the status code
  QString host;        // the server's host name or address, empty when the URL had none

  bool Failed() const { return cause != DownloadCause::None; }
};
