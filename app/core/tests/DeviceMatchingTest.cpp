/*
 * Tests DeviceMatchKey, which turns a vendor and product id into a lower-case "vid_XXXX&pid_XXXX"
 * key padded to at least four hex digits, and MatchDevicePath, which sets bConnected on every
 * DeviceList record whose key appears in a device path. MatchDevicePath returns whether any
 * record's state changed. The table shows that case in the path is ignored, that nPid2 offers a
 * second product id, and that a record whose nPid2 is 0 still matches a path carrying pid_0000.
 */
#include <gtest/gtest.h>

#include "app/core/DeviceMatching.h"
#include "tests/support/QtPrinters.h"

namespace {

// Builds a record with only the ids set; pid2 defaults to 0, which the table below shows still
// matches a pid_0000 path.
std::unique_ptr<DEVICE_INFO> Device(quint32 vid, quint32 pid, quint32 pid2 = 0) {
  auto d = std::make_unique<DEVICE_INFO>();
  d->nVid = vid;
  d->nPid = pid;
  d->nPid2 = pid2;
  return d;
}

TEST(DeviceMatchKey, UsesAtLeastFourLowerCaseDigits) {
  EXPECT_EQ(DeviceMatchKey(0x2516, 0x27), "vid_2516&pid_0027");
  // 0x12345 needs five digits, so the padding only widens short values and never cuts long ones.
  EXPECT_EQ(DeviceMatchKey(0xABCD, 0x12345), "vid_abcd&pid_12345");
}

TEST(MatchDevicePath, MarksMatchingRecordsAndReportsChanges) {
  const struct {
    const char* name;
    quint32 vid, pid, pid2;
    const char* path;
    bool matches;
  } cases[] = {
      {"product id", 0x2516, 0x27, 0, "\\\\?\\HID#VID_2516&PID_0027&MI_01#7&1", true},
      {"second product id", 0x2516, 0x99, 0x27, "hid#vid_2516&pid_0027", true},
      {"other product", 0x2516, 0x28, 0, "hid#vid_2516&pid_0027", false},
      {"no second id matches only pid_0000", 0x2516, 0x99, 0, "hid#vid_2516&pid_0027", false},
      {"pid_0000 in the path", 0x2516, 0x99, 0, "hid#vid_2516&pid_0000", true},
      {"five-digit product id", 0x2516, 0x12345, 0, "hid#vid_2516&pid_1234", false},
      {"other vendor", 0x2517, 0x27, 0, "hid#vid_2516&pid_0027", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DeviceList list;
    list.push_back(Device(c.vid, c.pid, c.pid2));
    // Each case starts from a fresh list, so a true return means the single record went from 0 to
    // 1; for the five-digit case the key pid_12345 is not found in pid_1234, so nothing matches.
    EXPECT_EQ(MatchDevicePath(list, c.path, true), c.matches);
    EXPECT_EQ(list[0]->bConnected, c.matches ? 1 : 0);
  }
}

TEST(MatchDevicePath, FollowsArrivalAndRemovalOfEveryMatchingRecord) {
  DeviceList list;
  list.push_back(Device(0x2516, 0x27));
  list.push_back(Device(0x2516, 0x27));
  list.push_back(Device(0x2516, 0x28));
  const QString path = "/sys/devices/x/0003:2516:0027.0001#vid_2516&pid_0027";

  // Both 2516/0027 records are marked and the 0028 record is not, so one path can connect several
  // records at once.
  EXPECT_TRUE(MatchDevicePath(list, path, true));
  EXPECT_EQ(list[0]->bConnected, 1);
  EXPECT_EQ(list[1]->bConnected, 1);
  EXPECT_EQ(list[2]->bConnected, 0);
  // A second interface of a device already connected changes nothing.
  EXPECT_FALSE(MatchDevicePath(list, path, true));
  // Removal clears every matching record and reports a change; repeating it finds nothing to
  // change and returns false.
  EXPECT_TRUE(MatchDevicePath(list, path, false));
  EXPECT_EQ(list[0]->bConnected, 0);
  EXPECT_EQ(list[1]->bConnected, 0);
  EXPECT_FALSE(MatchDevicePath(list, path, false));
  EXPECT_FALSE(MatchDevicePath(list, "hid#vid_1111&pid_2222", true));
}

}  // namespace
