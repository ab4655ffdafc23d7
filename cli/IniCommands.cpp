/*
 * Implements ini get and ini set on top of CIniFile, listed in kIniCommands.
 */
#include "cli/Command.h"
#include "cli/InputFile.h"
#include "cli/Output.h"
#include "common/IniFile.h"

namespace {

int Get(const QStringList& args);
int Set(const QStringList& args);

const Command kIniCommands[] = {
    {"ini get", "FILE SECTION KEY [DEFAULT]",
     "print a value of an INI file (e.g. an uninstall list), or DEFAULT when it is missing; exit 1 when "
     "missing without DEFAULT",
     Get},
    {"ini set", "FILE SECTION KEY VALUE",
     "write a value, creating the file, the section and the key as needed; the file is replaced atomically",
     Set},
};

int Get(const QStringList& args) {
  if (args.size() != 3 && args.size() != 4) {
    return UsageError(kIniCommands[0]);
  }
  const CIniFile ini(args.at(0));
  // Find only tells whether the key is present; the text printed comes from ReadString.
  const std::optional<QString> value = ini.Find(args.at(1), args.at(2));
  if (value.has_value()) {
    PrintLine(ini.ReadString(args.at(1), args.at(2), QString()));
    return 0;
  }
  // A default is printed whenever the key is missing, even when the file cannot be read at all.
  if (args.size() == 4) {
    PrintLine(args.at(3));
    return 0;
  }
  // Without a default, a file that cannot be read is said as such, not as a missing value.
  if (!CheckInputFile(args.at(0))) {
    return kExitFailed;
  }
  PrintError(QStringLiteral("no value [%1] %2 in %3").arg(args.at(1), args.at(2), args.at(0)));
  return kExitNo;
}

int Set(const QStringList& args) {
  if (args.size() != 4) {
    return UsageError(kIniCommands[1]);
  }
  CIniFile ini(args.at(0));
  const IniWriteResult result = ini.Write(args.at(1), args.at(2), args.at(3));
  if (result.Ok()) {
    return 0;
  }
  PrintError(result.message);
  // Names or values that CIniFile rejects are the caller's mistake and exit kExitUsage; any other
  // write failure exits kExitFailed.
  const bool badInput =
      result.code == IniWriteResult::Code::InvalidName || result.code == IniWriteResult::Code::InvalidValue;
  return badInput ? kExitUsage : kExitFailed;
}

}  // namespace

std::span<const Command> IniCommands() { return kIniCommands; }
