#include <QCoreApplication>

#include <algorithm>
#include <optional>

#include "cli/Command.h"
#include "cli/CommandLibrary.h"
#include "cli/Output.h"

namespace {

using CommandGroup = std::span<const Command> (*)();

const CommandGroup kGroups[] = {
    RegistryCommands, CatalogSigningCommands, CatalogCommands, IniCommands, XmlCommands, NetCommands,
    ZipCommands,
};

QStringList Words(const Command& command) { return QString::fromLatin1(command.words).split(' '); }

void PrintCommand(void (*print)(const QString&), const Command& command) {
  print(QStringLiteral("  wenlo %1 %2").arg(QLatin1String(command.words), QLatin1String(command.usage)));
  print(QStringLiteral("      %1").arg(QLatin1String(command.summary)));
}

// Standard output for a help that was asked for, standard error for a wrong call.
void PrintHelp(void (*print)(const QString&)) {
  print(QStringLiteral("wenlo: the Tarvik Wenlo suite's tool for users, support and scripts."));
  print(QString());
  print(QStringLiteral("usage: wenlo COMMAND [ARGUMENTS...]"));
  print(QStringLiteral("       wenlo [COMMAND] --help | help [COMMAND] | --version"));
  for (const CommandGroup group : kGroups) {
    print(QString());
    for (const Command& command : group()) {
      PrintCommand(print, command);
    }
  }
  print(QString());
  print(QStringLiteral("Exit status: 0 done (or \"yes\"), 1 failed (or \"no\"), 2 called wrongly."));
}

// The commands whose words begin with WORDS ("reg", "catalog", "reg query").
QList<const Command*> CommandsStartingWith(const QStringList& words) {
  QList<const Command*> commands;
  for (const CommandGroup group : kGroups) {
    for (const Command& command : group()) {
      if (Words(command).mid(0, words.size()) == words) {
        commands.append(&command);
      }
    }
  }
  return commands;
}

// The command whose words start ARGS, or nullptr.
const Command* FindCommand(const QStringList& args) {
  for (const CommandGroup group : kGroups) {
    for (const Command& command : group()) {
      const QStringList words = Words(command);
      if (command.run == nullptr && command.libraryEntry == nullptr) {
        continue;
      }
      if (args.mid(0, words.size()) == words) {
        return &command;
      }
    }
  }
  return nullptr;
}

bool IsHelpWord(const QString& word) {
  return word == QLatin1String("--help") || word == QLatin1String("-h");
}

// "wenlo [WORDS] --help" and "wenlo help [WORDS]": the help of every command WORDS begin.
// Only words of commands may come before "--help", so that a value "--help" of a command
// (an INI value, say) is still passed on to it.
std::optional<int> Help(const QStringList& args) {
  QStringList words;
  if (!args.isEmpty() && args.first() == QLatin1String("help")) {
    words = args.mid(1);
  } else {
    const auto help = std::find_if(args.begin(), args.end(), IsHelpWord);
    if (help == args.end()) {
      return std::nullopt;
    }
    words = args.mid(0, help - args.begin());
  }
  if (words.isEmpty()) {
    PrintHelp(PrintLine);
    return 0;
  }
  const QList<const Command*> commands = CommandsStartingWith(words);
  if (commands.isEmpty()) {
    if (!args.isEmpty() && args.first() != QLatin1String("help") && !IsHelpWord(args.first())) {
      return std::nullopt;  // "--help" was an argument, not a request for help
    }
    PrintError(QStringLiteral("unknown command \"%1\"; see wenlo --help").arg(words.join(' ')));
    return kExitUsage;
  }
  for (const Command* command : commands) {
    PrintCommand(PrintLine, *command);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    PrintHelp(PrintErrorLine);
    return kExitUsage;
  }
  if (args.size() == 1 &&
      (args.first() == QLatin1String("--version") || args.first() == QLatin1String("-V"))) {
    PrintLine(QStringLiteral("wenlo %1").arg(QLatin1String(TARVIK_VERSION)));
    return 0;
  }
  if (const std::optional<int> help = Help(args)) {
    return *help;
  }
  const Command* command = FindCommand(args);
  if (command != nullptr) {
    const QStringList commandArgs = args.mid(int(Words(*command).size()));
    return command->run != nullptr ? command->run(commandArgs) : RunLibraryCommand(*command, commandArgs);
  }
  // "wenlo reg": the usage of the group's commands, as a wrong call.
  const QList<const Command*> group = CommandsStartingWith(args.mid(0, 1));
  if (args.size() == 1 && !group.isEmpty()) {
    for (const Command* member : group) {
      UsageError(*member);
    }
    return kExitUsage;
  }
  PrintError(QStringLiteral("unknown command \"%1\"; see wenlo --help").arg(args.join(' ')));
  return kExitUsage;
}
