#pragma once

#include <QStringList>

#include <span>

// One command of the wenlo tool: "wenlo WORDS ARGS...". WORDS may be one word or
// several separated by blanks ("reg query"). Run gets the arguments after the words
// and returns the process exit code.
struct Command {
  const char* words;
  const char* usage;    // the arguments, as shown by --help
  const char* summary;  // one line for --help
  int (*run)(const QStringList& args);
  // For a command that needs libcurl or minizip, run is nullptr and this names its function in
  // the command library (see CommandLibrary.h), which wenlo loads only for such commands.
  const char* libraryEntry = nullptr;
};

// Exit codes every command shares, as shell tools do: 0 is "yes" or "done", 2 is a wrong
// call, 1 anything else. A command whose answer is its exit code says "no" with 1, so
// scripts that need to tell "no" from a failure read standard error.
constexpr int kExitNo = 1;      // the answer is "no", or what was asked for is not there
constexpr int kExitFailed = 1;  // a file or the store could not be read or written
constexpr int kExitUsage = 2;   // the arguments are wrong

// Usage error: prints "usage: wenlo WORDS USAGE" to standard error and returns kExitUsage.
int UsageError(const Command& command);

// The command of GROUP called WORDS; the group's first when none is.
const Command& CommandNamed(std::span<const Command> group, const char* words);

// The groups of commands; each is defined by the file that implements it, but for the
// groups of the command library, whose tables are in LibraryCommands.cpp.
std::span<const Command> RegistryCommands();
std::span<const Command> CatalogCommands();
// Before CatalogCommands: "catalog sign" and the others must not be read as "catalog FILE".
std::span<const Command> CatalogSigningCommands();
std::span<const Command> IniCommands();
std::span<const Command> XmlCommands();
std::span<const Command> NetCommands();
std::span<const Command> ZipCommands();
