/*
 * Checks that window titles turn into valid bus names that decode back to the same title. It also
 * checks that empty or too-long titles give no name, and that names outside the window form decode
 * to a null string.
 */
#include <gtest/gtest.h>

#include "common/platform/bus/BusProtocol.h"
#include "tests/support/QtPrinters.h"

using platform::TitleFromWindowBusName;
using platform::WindowBusName;
using platform::WindowObjectPath;

namespace {

// Each element of a bus name: [A-Za-z0-9_-], not starting with a digit.
bool ValidBusName(const QString& name) {
  if (name.size() > 255) {
    return false;
  }
  for (const QString& element : name.split('.')) {
    if (element.isEmpty() || element.at(0).isDigit()) {
      return false;
    }
    for (const QChar c : element) {
      // Only ASCII letters and digits are accepted besides '_' and '-'; isLetterOrNumber alone
      // would let other scripts through.
      if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != '_' && c != '-') {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

TEST(BusProtocol, WindowTitlesBecomeValidBusNamesAndComeBack) {
  // Covers a title with non-ASCII bytes, one starting with a digit that the "t" keeps valid, and
  // one of exactly kMaxBusTitleBytes bytes, whose name has 254 characters.
  const QString titles[] = {
      "Tarvik Wenlo",          "Tarvik Wenlo Glimmet",
      "Tarvik WARN_DLG",       QString::fromUtf8("Fen\xc3\xaatre \xe2\x9c\x93 (1)"),
      "9 starts with a digit", QString(platform::kMaxBusTitleBytes, 'x'),
  };
  for (const QString& title : titles) {
    const QString name = WindowBusName(title);
    EXPECT_TRUE(ValidBusName(name)) << name.toStdString();
    EXPECT_EQ(TitleFromWindowBusName(name), title);
    EXPECT_TRUE(WindowObjectPath(title).startsWith("/io/tarvik/Window/t"));
  }
  EXPECT_EQ(WindowBusName("Tarvik Wenlo"), "io.tarvik.Window.t54617276696b2057656e6c6f");
  // Titles are case-sensitive, unlike message names.
  EXPECT_NE(WindowBusName("Tarvik Wenlo"), WindowBusName("tarvik wenlo"));
}

TEST(BusProtocol, TitlesThatCannotBeNamedOnTheBusGiveNoName) {
  EXPECT_TRUE(WindowBusName("").isEmpty());
  EXPECT_TRUE(WindowBusName(QString(platform::kMaxBusTitleBytes + 1, 'x')).isEmpty());
  // Three bytes per character: 40 characters exceed the limit.
  EXPECT_TRUE(WindowBusName(QString(40, QChar(0x2713))).isEmpty());
}

TEST(BusProtocol, ForeignBusNamesAreNotWindowNames) {
  // In order: not a window name, no digits, an odd digit count, a non-hex digit, an upper-case
  // digit, and another interface's name.
  const char* const names[] = {"org.freedesktop.DBus", "io.tarvik.Window.t",   "io.tarvik.Window.t4",
                               "io.tarvik.Window.t4G", "io.tarvik.Window.t4A", "io.tarvik.Broadcast"};
  for (const char* name : names) {
    EXPECT_TRUE(TitleFromWindowBusName(name).isNull()) << name;
  }
}
