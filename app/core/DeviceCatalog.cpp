/*
 * Turns catalog text into device records. ReadCatalogText and ForEachCatalogRecord supply the
 * records, and ParseDeviceRow splits each one with SplitCsvLine and copies the columns by position
 * into a new DEVICE_INFO. A record is refused when its name is empty or its vendor or product id
 * reads as 0. ReadDeviceCatalog numbers the records from 1, keeps the reason for each refused one,
 * and can refresh the install state before it appends each accepted record in order.
 * ReadUpdateInfo reads the suite's version and address from the same record format.
 */
#include "app/core/DeviceCatalog.h"

#include "app/core/CatalogFormat.h"
#include "app/core/InstallState.h"

namespace {

// Columns 0 to 5, from the name through szRegKey, must all be present.
constexpr int kMinimumFields = 6;
constexpr int kLastTextColumn = 17;
// Columns 18 and 19 carry the packages' SHA-256; anything after them is ignored.
constexpr int kLastColumn = 19;

// Columns 4 to 17, in order.
constexpr DeviceText DEVICE_INFO::*kTextColumns[] = {
    &DEVICE_INFO::szType,
    &DEVICE_INFO::szRegKey,
    &DEVICE_INFO::szLatestVersion,
    &DEVICE_INFO::szSoftwareUrl,
    &DEVICE_INFO::szFirmwareInfo,
    &DEVICE_INFO::szFirmwareUrl,
    &DEVICE_INFO::szFirmwareExe,
    &DEVICE_INFO::szSmallPicUrl,
    &DEVICE_INFO::szBigPicUrl,
    &DEVICE_INFO::szInstallExe,
    &DEVICE_INFO::szUpdateExe,
    &DEVICE_INFO::szStartCmd,
    &DEVICE_INFO::szStartMenuFolder,
    &DEVICE_INFO::szDesktopLink,
};
// Columns 4 to 17 map to indexes 0 to 13, so the table needs exactly 14 entries.
static_assert(std::size(kTextColumns) == kLastTextColumn - 3);

// Indexed by column minus 18: column 18 is the software digest, column 19 the firmware digest.
constexpr DeviceText DEVICE_INFO::*kDigestColumns[] = {
    &DEVICE_INFO::szSoftwareSha256,
    &DEVICE_INFO::szFirmwareSha256,
};

// A digest column never drops its row: a value too long for the field is cut, which
// leaves it malformed (a digest has 64 digits), so the package check still refuses it.
void SetDigestText(DeviceText& field, const QString& text) {
  // Cutting to 259 units means SetDeviceText always accepts the text, so its result can be
  // ignored. A 300-unit value keeps its first 259 units.
  SetDeviceText(field, QStringView(text).left(kDeviceTextUnits - 1));
}

bool CopyColumns(const QStringList& fields, DEVICE_INFO* d, QString* problem) {
  // Only the fields that exist are copied, up to column 19. With 8 fields, columns 8 to 19 stay
  // empty; with 25 fields, columns 20 to 24 are ignored.
  const int count = std::min(int(fields.size()), kLastColumn + 1);
  for (int column = 0; column < count; ++column) {
    const QString& field = fields.at(column);
    bool fits = true;
    switch (column) {
      case 0:
        fits = SetDeviceText(d->szName, field);
        break;
      case 1:
        // The id columns never stop the copy; ParseDeviceRow checks the stored numbers afterwards.
        d->nVid = ParseHexNumber(field);
        break;
      case 2:
        d->nPid = ParseHexNumber(field);
        break;
      case 3:
        d->nPid2 = ParseHexNumber(field);
        break;
      case 18:
      case 19:
        SetDigestText(d->*kDigestColumns[column - 18], field);
        break;
      default:
        // Only columns 4 to 17 reach this branch, because count is at most 20 and every other
        // column has its own case.
        fits = SetDeviceText(d->*kTextColumns[column - 4], field);
        break;
    }
    // Copying stops at the first column that is too long. The fields already written are dropped
    // along with the record, and the column in the message counts from 0.
    if (!fits) {
      *problem =
          QStringLiteral("column %1 is longer than %2 characters").arg(column).arg(kDeviceTextUnits - 1);
      return false;
    }
  }
  return true;
}

}  // namespace

std::unique_ptr<DEVICE_INFO> ParseDeviceRow(QStringView record, QString* problem) {
  const QStringList fields = SplitCsvLine(record);
  if (fields.size() < kMinimumFields) {
    *problem =
        QStringLiteral("%1 field(s), a device needs at least %2").arg(fields.size()).arg(kMinimumFields);
    return nullptr;
  }
  // Value-initialised, so every number starts at 0 and every text empty before the columns are
  // copied.
  auto d = std::make_unique<DEVICE_INFO>();
  if (!CopyColumns(fields, d.get(), problem)) {
    return nullptr;
  }
  // Only the first failed check is reported. A zero nPid2 is allowed.
  if (IsEmptyText(d->szName)) {
    *problem = QStringLiteral("the device name is empty");
  } else if (d->nVid == 0) {
    *problem =
        QStringLiteral("the vendor id \"%1\" does not read as a number other than 0").arg(fields.at(1));
  } else if (d->nPid == 0) {
    *problem =
        QStringLiteral("the product id \"%1\" does not read as a number other than 0").arg(fields.at(2));
  } else {
    return d;
  }
  return nullptr;
}

CatalogReport ReadDeviceCatalog(const QString& path, DeviceList* list, const InstallEnvironment* install) {
  CatalogReport report;
  const std::optional<QString> text = ReadCatalogText(path);
  // When the file is missing or unreadable, opened stays false, no problems are listed and LIST is
  // left unchanged.
  if (!text) {
    return report;
  }
  report.opened = true;
  int number = 0;
  ForEachCatalogRecord(*text, [&](QStringView record) {
    // The record number goes up for refused records too, so each problem names that record's place
    // in the file.
    ++number;
    QString problem;
    std::unique_ptr<DEVICE_INFO> d = ParseDeviceRow(record, &problem);
    if (!d) {
      report.problems.append({number, problem});
      return;
    }
    if (install != nullptr) {
      // The install state is refreshed before the record joins the list, so the list never holds a
      // record without it.
      RefreshInstallState(*d, *install);
    }
    d->bLinkKnown = 0;
    // The list takes ownership, and the record keeps this address from now on.
    list->push_back(std::move(d));
    ++report.accepted;
  });
  return report;
}

UpdateInfo ReadUpdateInfo(const QString& path) {
  UpdateInfo info;
  const std::optional<QString> text = ReadCatalogText(path);
  if (!text) {
    return info;
  }
  // Each record with at least two fields overwrites the previous values, so the last one wins.
  // Further fields are ignored, and when no record qualifies both values stay empty.
  ForEachCatalogRecord(*text, [&](QStringView record) {
    const QStringList fields = SplitCsvLine(record);
    if (fields.size() >= 2) {
      info.latestVersion = fields.at(0);
      info.updateUrl = fields.at(1);
    }
  });
  return info;
}
