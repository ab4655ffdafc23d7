#include "Command.h"

namespace {

const Command kRegistryCommands[] = {
    {"reg query", "KEY [NAME]", "print a registry key's values, or one value's data", nullptr},
};

}  // namespace

std::span<const Command> RegistryCommands() { return kRegistryCommands; }
