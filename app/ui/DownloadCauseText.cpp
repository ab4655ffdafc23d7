#include "app/ui/DownloadCauseText.h"

#include "skin/SkinLookup.h"
#include "skin/SkinSet.h"

namespace {

// The cause lines live in the download failure popup's section of the text table.
constexpr QStringView kSection = u"DownloadErrorDlg";

QStringView KeyFor(DownloadCause cause) {
  switch (cause) {
    case DownloadCause::None:
      return {};
    case DownloadCause::NotReachable:
      return u"STR_CAUSE_UNREACHABLE";
    case DownloadCause::TimedOut:
      return u"STR_CAUSE_TIMEOUT";
    case DownloadCause::HttpStatus:
      return u"STR_CAUSE_HTTP";
    case DownloadCause::RedirectRefused:
      return u"STR_CAUSE_REDIRECT";
    case DownloadCause::SignatureRefused:
      return u"STR_CAUSE_SIGNATURE";
    case DownloadCause::TooLarge:
      return u"STR_CAUSE_TOO_LARGE";
    case DownloadCause::CannotWrite:
      return u"STR_CAUSE_WRITE";
    case DownloadCause::NoAnswer:
      return u"STR_CAUSE_NO_ANSWER";
  }
  return {};
}

}  // namespace

QString DownloadCauseText(const DownloadFailure& failure) {
  const QStringView key = KeyFor(failure.cause);
  if (key.isEmpty()) {
    return QString();
  }
  QString text = SkinText(CurrentSkinSet().Strings(), kSection, key);
  // Replaced by name, not with arg(): a translation may put the status before the host.
  text.replace(QLatin1String("%2"), QString::number(failure.httpStatus));
  text.replace(QLatin1String("%1"), failure.host.isEmpty() ? QStringLiteral("?") : failure.host);
  return text;
}
