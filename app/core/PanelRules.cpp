/*
 * Decides which device records the panel lists and which action buttons are enabled, and compares
 * dotted version texts. ComputeButtonStates uses IsNewerVersion for the update button. The other
 * buttons follow from whether the record has a registry key, is installed or is connected.
 */
#include "app/core/PanelRules.h"

#include <limits>

namespace {

// The leading digits of TEXT as a number; no digits give 0, too many saturate.
qint64 LeadingInteger(QStringView text) {
  qint64 value = 0;
  for (const QChar c : text) {
    if (c < u'0' || c > u'9') {
      break;
    }
    // Capped at the largest qint32 so that a long run of digits cannot overflow: "12a" gives 12
    // and "" gives 0.
    value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), std::numeric_limits<qint32>::max());
  }
  return value;
}

struct VersionPart {
  QStringView head;
  QStringView rest;
  bool hadPoint;
};

VersionPart SplitVersion(QStringView text) {
  const qsizetype point = text.indexOf(u'.');
  if (point < 0) {
    // Without a point the rest is the same text, so a version that has run out of parts keeps
    // comparing its last part.
    return {text, text, false};
  }
  return {text.left(point), text.mid(point + 1), true};
}

}  // namespace

bool IsListed(const DEVICE_INFO& d, bool debug) { return d.bConnected == 1 || d.bInstalled != 0 || debug; }

ButtonStates ComputeButtonStates(const DEVICE_INFO& d, bool debug) {
  const bool known = !IsEmptyText(d.szRegKey);
  const bool installed = d.bInstalled != 0;
  ButtonStates states;
  states.install = known && !installed;
  states.start = known && installed;
  states.uninstall = known && installed;
  states.update =
      known && installed && IsNewerVersion(DeviceTextOf(d.szDisplayVersion), DeviceTextOf(d.szLatestVersion));
  // The firmware button needs bConnected to be exactly 1 and does not depend on a registry key.
  states.firmwareUpdate = (d.bConnected == 1 && !IsEmptyText(d.szFirmwareUrl)) || debug;
  return states;
}

bool IsNewerVersion(const QString& installed, const QString& latest) {
  QStringView a = installed;
  QStringView b = latest;
  for (;;) {
    const VersionPart pa = SplitVersion(a);
    const VersionPart pb = SplitVersion(b);
    const qint64 headA = LeadingInteger(pa.head);
    const qint64 headB = LeadingInteger(pb.head);
    if (headA != headB) {
      return headA < headB;
    }
    // Each pass shortens at least one text, so the loop ends once neither has a point. "1.2"
    // against "1.2.1" compares 1 with 1, 2 with 2, then 2 with 1, so it is not newer.
    if (!pa.hadPoint && !pb.hadPoint) {
      return false;
    }
    a = pa.rest;
    b = pb.rest;
  }
}
