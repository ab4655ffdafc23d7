/*
 * Finds a group's commands by their words and prints usage errors from their table entries.
 */
#include "cli/Command.h"

#include "cli/Output.h"

// Words must match exactly. GROUP must not be empty, since an unknown name falls back to its first
// entry.
const Command& CommandNamed(std::span<const Command> group, const char* words) {
  for (const Command& command : group) {
    if (qstrcmp(command.words, words) == 0) {
      return command;
    }
  }
  return group.front();
}

int UsageError(const Command& command) {
  PrintError(
      QStringLiteral("usage: wenlo %1 %2").arg(QLatin1String(command.words), QLatin1String(command.usage)));
  return kExitUsage;
}
