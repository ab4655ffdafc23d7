// The net and zip groups, whose commands but md5 and sha256 run in the command library:
// wenlo lists and finds them from these tables, and loads the library (with libcurl and
// minizip) only to run one of those.
#include "cli/Command.h"
#include "cli/DigestCommands.h"

namespace {

const Command kNetCommands[] = {
    {"fetch", "URL OUT", "download URL as the program does; print the result text and the body's MD5",
     nullptr, "WenloFetch"},
    {"md5", "FILE", "print the MD5 of a file as 32 hex digits", Md5Command},
    {"sha256", "FILE [DIGEST]",
     "print the SHA-256 of a file as 64 hex digits; with DIGEST (as the catalog lists it, either case) also "
     "\"matches\" (exit 0) or \"mismatch\" (exit 1): the check a package passes before it is used",
     Sha256Command},
};

const Command kZipCommands[] = {
    {"zip list", "FILE", "list a zip archive's items: index, name, attributes, time, sizes", nullptr,
     "WenloZipList"},
    {"zip extract", "FILE DIR", "extract every item of a zip archive into DIR; print the items that failed",
     nullptr, "WenloZipExtract"},
};

}  // namespace

std::span<const Command> NetCommands() { return kNetCommands; }
std::span<const Command> ZipCommands() { return kZipCommands; }
