// glib's headers use "signals" as a name: they come before any Qt header.
#include <umockdev.h>

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "app/core/DeviceChangeHandler.h"
#include "app/core/DeviceMatching.h"
#include "app/core/HidDevices.h"
#include "app/core/HidHotplugSource.h"
#include "tests/support/QtPrinters.h"

namespace {

// A fake /sys with HID devices; umockdev's preload library makes libudev see it.
class FakeHid : public ::testing::Test {
 protected:
  // The testbed is created before the check, so TearDown has one to release even when the
  // assertion fails.
  void SetUp() override {
    m_testbed = umockdev_testbed_new();
    ASSERT_TRUE(umockdev_in_mock_environment()) << "run under umockdev-wrapper";
  }
  void TearDown() override { g_object_unref(m_testbed); }

  // Adds a hid device whose HID_ID carries VENDOR and PRODUCT; returns its sys path.
  QString AddHid(const char* name, const char* hidId) {
    // The parent is null and the attribute list empty, so HID_ID and HID_NAME go in as udev
    // properties before the closing null. The returned path is allocated by glib, hence the copy
    // and g_free.
    gchar* syspath = umockdev_testbed_add_device(m_testbed, "hid", name, nullptr, nullptr, "HID_ID", hidId,
                                                 "HID_NAME", "Fake HID", nullptr);
    const QString path = QString::fromLocal8Bit(syspath);
    m_syspaths.append(path);
    g_free(syspath);
    return path;
  }

  // Sends a uevent with the given action for a device already added, which is what the hotplug
  // source reacts to.
  void Uevent(const QString& syspath, const char* action) {
    umockdev_testbed_uevent(m_testbed, syspath.toLocal8Bit().constData(), action);
  }

  static std::unique_ptr<DEVICE_INFO> Device(quint32 vid, quint32 pid) {
    auto d = std::make_unique<DEVICE_INFO>();
    d->nVid = vid;
    d->nPid = pid;
    return d;
  }

  UMockdevTestbed* m_testbed = nullptr;
  QStringList m_syspaths;
};

TEST(HidInterfacePath, CarriesTheIdentifiersOfHidId) {
  // HID_ID is bus:vendor:product in hex; the eight-digit fields are cut to the same
  // four-or-more-digit form DeviceMatchKey gives and appended after '#', so "00000027" becomes
  // "0027" and "00012345" becomes "12345".
  EXPECT_EQ(HidInterfacePath("/sys/x", "0003:00002516:00000027"), "/sys/x#vid_2516&pid_0027");
  EXPECT_EQ(HidInterfacePath("/sys/x", "0005:0000ABCD:00012345"), "/sys/x#vid_abcd&pid_12345");
  // An empty or non-hex HID_ID gives an empty path rather than a partial key.
  EXPECT_EQ(HidInterfacePath("/sys/x", ""), "");
  EXPECT_EQ(HidInterfacePath("/sys/x", "0003:zz:27"), "");
}

TEST_F(FakeHid, EnumerationMarksTheCataloguedDevicesThatArePresent) {
  const QString mouse = AddHid("0003:2516:0027.0001", "0003:00002516:00000027");
  AddHid("0003:046D:C077.0002", "0003:0000046D:0000C077");

  // Every HID device is listed, catalogued or not; EnumerateHidDevices then marks only the records
  // whose key is among them.
  const QStringList paths = EnumerateHidPaths();
  EXPECT_EQ(paths.size(), 2);
  EXPECT_TRUE(paths.contains(mouse + "#vid_2516&pid_0027")) << paths.join(' ').toStdString();

  DeviceList list;
  list.push_back(Device(0x2516, 0x27));
  list.push_back(Device(0x2516, 0x28));
  EnumerateHidDevices(list);
  EXPECT_EQ(list[0]->bConnected, 1);
  EXPECT_EQ(list[1]->bConnected, 0);
}

TEST_F(FakeHid, EnumerationWithoutDevicesMarksNothing) {
  DeviceList list;
  list.push_back(Device(0x2516, 0x27));
  // With an empty testbed nothing is reported and the record stays unconnected.
  EXPECT_TRUE(EnumerateHidPaths().isEmpty());
  EnumerateHidDevices(list);
  EXPECT_EQ(list[0]->bConnected, 0);
}

TEST_F(FakeHid, HotplugReportsArrivalAndRemovalAndTheListFollows) {
  HidHotplugSource source;
  // Without an active source no uevent would reach the spy and each wait below would time out.
  ASSERT_TRUE(source.IsActive());
  DeviceList list;
  list.push_back(Device(0x2516, 0x27));
  DeviceChangeHandler handler(list);
  QObject::connect(&source, &HidHotplugSource::deviceChanged, &handler,
                   &DeviceChangeHandler::OnDeviceChanged);
  QSignalSpy changes(&source, &HidHotplugSource::deviceChanged);
  QSignalSpy rebuilds(&handler, &DeviceChangeHandler::listChanged);

  const QString first = AddHid("0003:2516:0027.0003", "0003:00002516:00000027");
  Uevent(first, "add");
  // wait runs the event loop for up to five seconds, which is what delivers the monitor's
  // notification to the source and the handler.
  ASSERT_TRUE(changes.wait(5000));
  EXPECT_EQ(changes.at(0).at(0).toString(), first + "#vid_2516&pid_0027");
  // The second signal argument is true for an arrival and false for a removal.
  EXPECT_TRUE(changes.at(0).at(1).toBool());
  EXPECT_EQ(list[0]->bConnected, 1);
  // listChanged fires once, for the record's change to connected.
  EXPECT_EQ(rebuilds.size(), 1);

  // A second interface of the same device: reported, but no rebuild.
  const QString second = AddHid("0003:2516:0027.0004", "0003:00002516:00000027");
  Uevent(second, "add");
  ASSERT_TRUE(changes.wait(5000));
  // The record is already connected, so MatchDevicePath reports no change and the handler emits no
  // listChanged.
  EXPECT_EQ(rebuilds.size(), 1);

  // A device that is not in the catalog: no rebuild.
  const QString other = AddHid("0003:046D:C077.0005", "0003:0000046D:0000C077");
  Uevent(other, "add");
  ASSERT_TRUE(changes.wait(5000));
  EXPECT_EQ(rebuilds.size(), 1);

  Uevent(first, "remove");
  ASSERT_TRUE(changes.wait(5000));
  EXPECT_EQ(changes.last().at(0).toString(), first + "#vid_2516&pid_0027");
  EXPECT_FALSE(changes.last().at(1).toBool());
  EXPECT_EQ(list[0]->bConnected, 0);
  // Removing one interface clears the record although the second interface was never removed,
  // because every record matching the key is cleared.
  EXPECT_EQ(rebuilds.size(), 2);
}

}  // namespace
