/*
 * Tests how catalog rows become DEVICE_INFO entries. ParseDeviceRow reads a single CSV record, and
 * ReadDeviceCatalog reads a whole file into a DeviceList together with a report of accepted rows
 * and problems. ReadUpdateInfo reads the update-information file. Text fields have a fixed
 * capacity, checked through DeviceTextOf and IsEmptyText. The columns checked here must fit or the
 * row is dropped, while the two digest columns are cut to fit instead.
 */
#include <gtest/gtest.h>

#include "app/core/DeviceCatalog.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Gives every column up to the desktop link a distinct value, so a value landing in the wrong
// field would show. The identifiers use both plain and 0x hex forms.
const char kFullRow[] =
    "Wenlo Mouse,0x2516,0027,0,Mouse,WenloMouseKey,1.2.3,dl.example/m.zip,fw 2,dl.example/fw.zip,"
    "fw/flash,dl.example/s.png,dl.example/b.png,setup/install,setup/update,bin/App -tray,Vendor/Tool,"
    "Tool.desktop,extra column";

// Each column must land in its own field, with the identifier columns read as hex.
TEST(ParseDeviceRow, CopiesEveryColumnIntoItsField) {
  QString problem;
  const auto d = ParseDeviceRow(QString::fromLatin1(kFullRow), &problem);
  ASSERT_NE(d, nullptr) << problem.toStdString();
  EXPECT_EQ(DeviceTextOf(d->szName), "Wenlo Mouse");
  EXPECT_EQ(d->nVid, 0x2516u);
  EXPECT_EQ(d->nPid, 0x27u);
  EXPECT_EQ(d->nPid2, 0u);
  // Member pointers let one loop compare each text field with the column it should hold.
  const std::pair<const DeviceText DEVICE_INFO::*, const char*> texts[] = {
      {&DEVICE_INFO::szType, "Mouse"},
      {&DEVICE_INFO::szRegKey, "WenloMouseKey"},
      {&DEVICE_INFO::szLatestVersion, "1.2.3"},
      {&DEVICE_INFO::szSoftwareUrl, "dl.example/m.zip"},
      {&DEVICE_INFO::szFirmwareInfo, "fw 2"},
      {&DEVICE_INFO::szFirmwareUrl, "dl.example/fw.zip"},
      {&DEVICE_INFO::szFirmwareExe, "fw/flash"},
      {&DEVICE_INFO::szSmallPicUrl, "dl.example/s.png"},
      {&DEVICE_INFO::szBigPicUrl, "dl.example/b.png"},
      {&DEVICE_INFO::szInstallExe, "setup/install"},
      {&DEVICE_INFO::szUpdateExe, "setup/update"},
      {&DEVICE_INFO::szStartCmd, "bin/App -tray"},
      {&DEVICE_INFO::szStartMenuFolder, "Vendor/Tool"},
      {&DEVICE_INFO::szDesktopLink, "Tool.desktop"},
  };
  for (const auto& [field, value] : texts) {
    EXPECT_EQ(DeviceTextOf(d.get()->*field), value);
  }
  // Fields that no column fills start out cleared.
  EXPECT_EQ(d->bConnected, 0);
  EXPECT_EQ(d->bInstalled, 0);
  EXPECT_TRUE(IsEmptyText(d->szInstallLocation));
}

// A row needs at least six fields, a name, and nonzero vendor and product numbers read as hex. A
// header is dropped only because its words read as 0, so one whose words happen to be hex is kept.
// The problem text is set exactly when a row is rejected.
TEST(ParseDeviceRow, AppliesTheAcceptanceRule) {
  const struct {
    const char* name;
    const char* row;
    bool accepted;
  } cases[] = {
      {"six fields are enough", "M,2516,27,,Mouse,", true},
      {"five fields are not", "M,2516,27,,Mouse", false},
      {"empty line", "", false},
      {"empty name", ",2516,27,0,Mouse,K", false},
      {"vendor 0", "M,0,27,0,Mouse,K", false},
      {"product 0", "M,2516,0,0,Mouse,K", false},
      {"words as identifiers (a header)", "Name,VID,PID,PID2,Type,Key", false},
      {"header whose identifiers read as hex is kept", "Name,Device ID,Ad,PID2,Type,Key", true},
      {"0x not at the start reads as 0", "M,abc0x12,27,0,Mouse,K", false},
      {"capital 0X prefix", "M,0X2516,27,0,Mouse,K", true},
  };
  for (const auto& c : cases) {
    QString problem;
    const auto d = ParseDeviceRow(QString::fromLatin1(c.row), &problem);
    EXPECT_EQ(d != nullptr, c.accepted) << c.name;
    EXPECT_EQ(problem.isEmpty(), c.accepted) << c.name;
  }
}

// A text of 259 characters fits and one of 260 does not, whether it is in a later column or in the
// name. The row is then dropped with a problem that names the limit.
TEST(ParseDeviceRow, DropsARowWithATextThatDoesNotFitItsField) {
  const QString fits(259, 'u');
  const QString tooLong(260, 'u');
  QString problem;
  auto d = ParseDeviceRow("M,2516,27,0,Mouse,K,1.0," + fits, &problem);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(DeviceTextOf(d->szSoftwareUrl), fits);

  for (const QString& row : {"M,2516,27,0,Mouse,K,1.0," + tooLong, tooLong + ",2516,27,0,Mouse,K"}) {
    d = ParseDeviceRow(row, &problem);
    EXPECT_EQ(d, nullptr);
    EXPECT_TRUE(problem.contains("longer than 259")) << problem.toStdString();
  }
}

// The digests are columns 19 and 20. The base row holds 18 fields and ends with an empty
// desktop-link column, so appending "," and a digest puts that digest in column 19.
TEST(ParseDeviceRow, ReadsThePackageDigestsWithoutDroppingRows) {
  // This is a 64-character lowercase hex digest beginning with 0f9.
  const QString lower = QString(64, 'a').replace(0, 3, "0f9");
  const QString upper = lower.toUpper();
  const QString base = "M,2516,27,0,Mouse,K,1.0,sw.zip,,fw.zip,flash,s.png,b.png,install,update,bin/m,,";
  const struct {
    const char* name;
    QString row;
    QString software;
    QString firmware;
  } cases[] = {
      {"no digest columns (an older catalog)", base, "", ""},
      {"only the software digest", base + "," + lower, lower, ""},
      {"both, lower and upper case kept as written", base + "," + lower + "," + upper, lower, upper},
      {"empty software digest, firmware digest set", base + ",," + lower, "", lower},
      {"malformed digests are kept for the check to refuse", base + ",not-a-digest,123", "not-a-digest",
       "123"},
      {"columns after the firmware digest are ignored", base + "," + lower + "," + upper + ",later,more",
       lower, upper},
      {"a digest too long for its field is cut, not the row", base + "," + QString(300, 'b'),
       QString(259, 'b'), ""},
  };
  for (const auto& c : cases) {
    QString problem;
    const auto d = ParseDeviceRow(c.row, &problem);
    ASSERT_NE(d, nullptr) << c.name << ": " << problem.toStdString();
    EXPECT_EQ(DeviceTextOf(d->szSoftwareSha256), c.software) << c.name;
    EXPECT_EQ(DeviceTextOf(d->szFirmwareSha256), c.firmware) << c.name;
    EXPECT_EQ(DeviceTextOf(d->szStartCmd), "bin/m") << c.name;
  }
}

// Every Write replaces the same data/DeviceInfoList.csv, so a test that reads two files has to
// read each one before writing the next.
class CatalogFileTest : public IsolatedTest {
 protected:
  QString Write(const QByteArray& bytes) {
    const QString path = m_env.Path("data/DeviceInfoList.csv");
    EXPECT_TRUE(WriteTestFile(path, bytes));
    return path;
  }
};

// The header and the empty line are rejected as records 1 and 3, counting from 1. A quoted name
// with a comma and an empty key still pass, and a repeated row is kept twice. The entry already in
// the list stays first, because rows are appended after it.
TEST_F(CatalogFileTest, AppendsAcceptedRowsInOrderAndReportsTheOthers) {
  const QString path = Write(
      "Name,VID,PID,PID2,Type,Key\r\n"
      "\"Keyboard, Pro\",2516,0x0028,,Keyboard,\r\n"
      "\r\n"
      "Mouse A,2516,27,0,Mouse,KeyA\r\n"
      "Mouse A,2516,27,0,Mouse,KeyA\r\n");
  DeviceList list;
  list.push_back(std::make_unique<DEVICE_INFO>());
  const CatalogReport report = ReadDeviceCatalog(path, &list);
  EXPECT_TRUE(report.opened);
  EXPECT_EQ(report.accepted, 3);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(DeviceTextOf(list[1]->szName), "Keyboard, Pro");
  EXPECT_EQ(DeviceTextOf(list[2]->szName), "Mouse A");
  EXPECT_EQ(DeviceTextOf(list[3]->szName), "Mouse A");
  ASSERT_EQ(report.problems.size(), 2);
  EXPECT_EQ(report.problems[0].record, 1);
  EXPECT_EQ(report.problems[1].record, 3);
}

// The UTF-16 file with a mark and the 8-bit file must give equal entries, row by row.
TEST_F(CatalogFileTest, Utf16AndAnsiFilesGiveTheSameRecords) {
  const QString text = QStringLiteral("Mouse,2516,27,0,Mouse,Key,1.0\r\nKeys,2516,28,29,Keyboard,K2\r\n");
  QByteArray utf16("\xFF\xFE", 2);
  for (const QChar c : text) {
    utf16.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
  }
  DeviceList fromUtf16;
  DeviceList fromAnsi;
  ReadDeviceCatalog(Write(utf16), &fromUtf16);
  ReadDeviceCatalog(Write(text.toLatin1()), &fromAnsi);
  ASSERT_EQ(fromUtf16.size(), 2u);
  ASSERT_EQ(fromAnsi.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_TRUE(*fromUtf16[i] == *fromAnsi[i]) << i;
  }
}

TEST_F(CatalogFileTest, MissingFileAddsNothing) {
  DeviceList list;
  const CatalogReport report = ReadDeviceCatalog(m_env.Path("none.csv"), &list);
  EXPECT_FALSE(report.opened);
  EXPECT_TRUE(list.empty());
}

// Only CR LF ends a record, as in ForEachCatalogRecord, so the rows here are not split at LF.
TEST_F(CatalogFileTest, RowsEndingInLfOnlyAreOneRecord) {
  DeviceList list;
  ReadDeviceCatalog(Write("A,2516,27,0,Mouse,K\nB,2516,28,0,Mouse,K\n"), &list);
  // The one record's sixth field runs into the next line: one device, whose key holds the rest.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(DeviceTextOf(list[0]->szRegKey), "K\nB");
}

// The one-field "lonely" row at the end is skipped, so the second row wins. A missing file leaves
// both values empty.
TEST_F(CatalogFileTest, UpdateInfoTakesTheLastRowWithTwoFields) {
  const QString path = m_env.Path("DownloadInfo.csv");
  ASSERT_TRUE(WriteTestFile(path, "1.0,http://a/1\r\n2.0,http://a/2\r\nlonely\r\n"));
  const UpdateInfo info = ReadUpdateInfo(path);
  EXPECT_EQ(info.latestVersion, "2.0");
  EXPECT_EQ(info.updateUrl, "http://a/2");

  const UpdateInfo missing = ReadUpdateInfo(m_env.Path("none.csv"));
  EXPECT_TRUE(missing.latestVersion.isEmpty());
  EXPECT_TRUE(missing.updateUrl.isEmpty());
}

}  // namespace
