/*
 * Backs the "reg query", "reg set" and "reg delete" commands with a RegistryStore. Each handler
 * checks its argument count against kRegistryCommands and turns the KEY text into a root and a
 * path with ParseKey. Only then does it make a store and call one store operation. A failed
 * operation goes through Failed, which prints the store's message and picks the exit code from its
 * status, so all three commands map store errors the same way.
 */
#include <QRegularExpression>

#include "cli/Command.h"
#include "cli/Output.h"
#include "common/platform/RegistryStore.h"

using platform::RegistryStore;
using platform::RegResult;
using platform::RegRoot;
using platform::RegStatus;
using platform::RegValue;

namespace {

int Query(const QStringList& args);
int Set(const QStringList& args);
int Delete(const QStringList& args);

// These words are what CommandNamed looks up for usage errors, so renaming a command means
// changing the matching string in its handler too.
const Command kRegistryCommands[] = {
    {"reg query", "KEY [NAME]",
     "print a key's values (NAME<TAB>REG_SZ|REG_DWORD<TAB>DATA), or one value's data; KEY is e.g. "
     "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Name",
     Query},
    {"reg set", "KEY NAME DATA [--dword]",
     "set a string value, or with --dword a 32-bit number (decimal or 0x hex); creates the key", Set},
    {"reg delete", "KEY [NAME]", "delete one value, or without NAME the key with all its sub-keys", Delete},
};

// Reports a failed store operation; the exit code that goes with it.
int Failed(const RegResult& result) {
  PrintError(result.message);
  // Called only for results that are not Ok, yet Ok still yields 0 so the switch covers each
  // status: a missing key or value is a "no" (kExitNo), a bad argument a wrong call, and a damaged
  // store or I/O error falls through to kExitFailed.
  switch (result.status) {
    case RegStatus::Ok:
      return 0;
    case RegStatus::NotFound:
      return kExitNo;
    case RegStatus::InvalidArgument:
      return kExitUsage;
    case RegStatus::Damaged:
    case RegStatus::IoError:
      break;
  }
  return kExitFailed;
}

// The message names both accepted spellings of each root; the caller turns false into kExitUsage.
bool ParseKey(const QString& text, RegRoot* root, QString* keyPath) {
  if (RegistryStore::ParseFullKey(text, root, keyPath)) {
    return true;
  }
  PrintError(QStringLiteral("\"%1\" is not a key: it must start with HKEY_LOCAL_MACHINE (HKLM) or "
                            "HKEY_CURRENT_USER (HKCU)")
                 .arg(text));
  return false;
}

// Decimal, or hexadecimal after "0x", within 32 bits; nothing else.
bool ParseDword(const QString& text, quint32* number) {
  // The patterns bound the length before any parsing: eight hex digits always fit 32 bits, but ten
  // decimal digits may not, so 4294967296 matches and is refused by the range check; signs, spaces
  // and the empty string match neither pattern and leave ok false.
  static const QRegularExpression decimal("^[0-9]{1,10}$");
  static const QRegularExpression hex("^0[xX][0-9a-fA-F]{1,8}$");
  bool ok = false;
  qulonglong value = 0;
  if (hex.match(text).hasMatch()) {
    value = text.mid(2).toULongLong(&ok, 16);
  } else if (decimal.match(text).hasMatch()) {
    value = text.toULongLong(&ok, 10);
  }
  if (!ok || value > 0xFFFFFFFFull) {
    return false;
  }
  *number = quint32(value);
  return true;
}

QString DataText(const RegValue& value) {
  // A DWORD prints as eight zero-padded hex digits, so 31 shows as 0x0000001f; a string prints as
  // stored.
  return value.type == RegValue::Type::Dword ? QStringLiteral("0x%1").arg(value.dwordData, 8, 16, QChar('0'))
                                             : value.stringData;
}

int Query(const QStringList& args) {
  if (args.size() < 1 || args.size() > 2) {
    return UsageError(CommandNamed(kRegistryCommands, "reg query"));
  }
  RegRoot root;
  QString keyPath;
  if (!ParseKey(args[0], &root, &keyPath)) {
    return kExitUsage;
  }
  const RegistryStore store;
  // With NAME only that value's data is printed, without name or type columns.
  if (args.size() == 2) {
    RegValue value;
    const RegResult result = store.QueryValue(root, keyPath, args[1], &value);
    if (!result.Ok()) {
      return Failed(result);
    }
    PrintLine(DataText(value));
    return 0;
  }
  QList<RegValue> values;
  const RegResult result = store.ListValues(root, keyPath, &values);
  if (!result.Ok()) {
    return Failed(result);
  }
  for (const RegValue& value : values) {
    // The unnamed value of a key prints as "(Default)" so each line still has three tab-separated
    // columns.
    const QString name = value.name.isEmpty() ? QStringLiteral("(Default)") : value.name;
    const char* type = value.type == RegValue::Type::Dword ? "REG_DWORD" : "REG_SZ";
    PrintLine(name + '\t' + QLatin1String(type) + '\t' + DataText(value));
  }
  return 0;
}

int Set(const QStringList& args) {
  QStringList words = args;
  // The flag is taken from any position, so "KEY NAME 5 --dword" and "--dword KEY NAME 5" are the
  // same call.
  const bool dword = words.removeAll("--dword") > 0;
  if (words.size() != 3) {
    return UsageError(CommandNamed(kRegistryCommands, "reg set"));
  }
  RegRoot root;
  QString keyPath;
  if (!ParseKey(words[0], &root, &keyPath)) {
    return kExitUsage;
  }
  RegistryStore store;
  if (!dword) {
    const RegResult result = store.SetString(root, keyPath, words[1], words[2]);
    return result.Ok() ? 0 : Failed(result);
  }
  quint32 number = 0;
  // The number is checked before the store is touched, so bad DWORD text writes nothing and exits
  // as a wrong call.
  if (!ParseDword(words[2], &number)) {
    PrintError(
        QStringLiteral("\"%1\" is not a 32-bit number (decimal, or hexadecimal after 0x)").arg(words[2]));
    return kExitUsage;
  }
  const RegResult result = store.SetDword(root, keyPath, words[1], number);
  return result.Ok() ? 0 : Failed(result);
}

int Delete(const QStringList& args) {
  if (args.size() < 1 || args.size() > 2) {
    return UsageError(CommandNamed(kRegistryCommands, "reg delete"));
  }
  RegRoot root;
  QString keyPath;
  if (!ParseKey(args[0], &root, &keyPath)) {
    return kExitUsage;
  }
  RegistryStore store;
  // Two arguments delete one value; one argument removes the whole key tree.
  const RegResult result =
      args.size() == 2 ? store.DeleteValue(root, keyPath, args[1]) : store.DeleteTree(root, keyPath);
  return result.Ok() ? 0 : Failed(result);
}

}  // namespace

std::span<const Command> RegistryCommands() { return kRegistryCommands; }
