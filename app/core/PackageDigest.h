#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

#include "app/core/DeviceInfo.h"
#include "app/core/PackagePlan.h"

// The SHA-256 check of downloaded software and firmware packages against the digest
// the catalog lists for them.

enum class DigestCheck {
  NotListed,  // the catalog lists no digest: the package is used unchecked
  Matches,
  Mismatch,  // also a malformed listed digest and a file that cannot be read
};

// The SHA-256 of the file at PATH as 64 lower-case hexadecimal digits, read in pieces
// so that a large package is never held in memory; nullopt when the file cannot be
// opened or read to its end.
std::optional<QByteArray> FileSha256(const QString& path);

// True when TEXT is exactly 64 hexadecimal digits, in either case.
bool IsWellFormedSha256(QStringView text);

// Checks the file at FILEPATH against EXPECTED, a digest as the catalog writes it.
DigestCheck CheckPackageDigest(const QString& filePath, const QString& expected);

// The digest the catalog lists for the package of MODE (the software package for
// Install and Update, the firmware package for Firmware); empty when none.
QString PackageSha256(const DEVICE_INFO& d, PackageMode mode);
