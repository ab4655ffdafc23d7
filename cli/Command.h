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
};

// Usage error: prints "usage: wenlo WORDS USAGE" to standard error and returns 2.
int UsageError(const Command& command);

// The groups of commands; each is defined by the file that implements it.
std::span<const Command> RegistryCommands();
std::span<const Command> CatalogCommands();
std::span<const Command> IniCommands();
std::span<const Command> XmlCommands();
std::span<const Command> NetCommands();
std::span<const Command> ZipCommands();
