#include <QCoreApplication>

#include "cli/Command.h"
#include "cli/Output.h"

namespace {

using CommandGroup = std::span<const Command> (*)();

const CommandGroup kGroups[] = {
    RegistryCommands,
    CatalogSigningCommands,
    CatalogCommands,
    IniCommands,
    XmlCommands,
    NetCommands,
    ZipCommands,
};

QStringList Words(const Command& command) { return QString::fromLatin1(command.words).split(' '); }

void PrintHelp() {
  PrintLine("wenlo: the Tarvik Wenlo suite's tool for users, support and scripts.");
  PrintLine("");
  PrintLine("usage: wenlo COMMAND [ARGUMENTS...]");
  for (const CommandGroup group : kGroups) {
    PrintLine("");
    for (const Command& command : group()) {
      PrintLine(QStringLiteral("  wenlo %1 %2").arg(QLatin1String(command.words), QLatin1String(command.usage)));
      PrintLine(QStringLiteral("      %1").arg(QLatin1String(command.summary)));
    }
  }
}

// The command whose words start ARGS, or nullptr.
const Command* FindCommand(const QStringList& args) {
  for (const CommandGroup group : kGroups) {
    for (const Command& command : group()) {
      const QStringList words = Words(command);
      if (command.run == nullptr) {
        continue;
      }
      if (args.mid(0, words.size()) == words) {
        return &command;
      }
    }
  }
  return nullptr;
}

}  // namespace

const Command& CommandNamed(std::span<const Command> group, const char* words) {
  for (const Command& command : group) {
    if (qstrcmp(command.words, words) == 0) {
      return command;
    }
  }
  return group.front();
}

int UsageError(const Command& command) {
  PrintError(QStringLiteral("usage: wenlo %1 %2").arg(QLatin1String(command.words), QLatin1String(command.usage)));
  return kExitUsage;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty() || args.first() == "--help" || args.first() == "-h") {
    PrintHelp();
    return args.isEmpty() ? kExitUsage : 0;
  }
  const Command* command = FindCommand(args);
  if (command == nullptr) {
    PrintError(QStringLiteral("unknown command \"%1\"; see wenlo --help").arg(args.join(' ')));
    return kExitUsage;
  }
  return command->run(args.mid(int(Words(*command).size())));
}
