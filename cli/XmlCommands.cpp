/*
 * Backs the "xml" commands, which read a skin document through XmlTree and answer from it. "xml
 * status" reports how reading and parsing went and answers through its exit code, while text, attr
 * and rect go through Load and then look up one entry with the skin helpers. The handlers pick
 * their usage line by index into kXmlCommands, so the table's order must stay as it is.
 */
#include "cli/Command.h"
#include "cli/Output.h"
#include "skin/SkinLookup.h"
#include "skin/SkinRect.h"
#include "xml/XmlTree.h"

namespace {

// Exit codes of "xml status", whose answer is its exit code: 2 keeps "cannot be read" apart
// from "not well formed". The lookups fail with kExitFailed like every other command.
constexpr int kWellFormed = 0;
constexpr int kNotWellFormed = 1;
constexpr int kUnreadable = 2;

int Status(const QStringList& args);
int Text(const QStringList& args);
int Attribute(const QStringList& args);
int Rect(const QStringList& args);

const Command kXmlCommands[] = {
    {"xml status", "FILE",
     "print how the reader read a skin document and its first problem; exit 0 when well formed, 1 when "
     "not, 2 when the file cannot be read",
     Status},
    {"xml text", "FILE SECTION KEY", "print the text of an entry of a skin document (empty line when none)",
     Text},
    {"xml attr", "FILE SECTION KEY ATTR",
     "print an attribute of an entry of a skin document (empty line when none)", Attribute},
    {"xml rect", "FILE SECTION KEY", "print a position entry as: left top right bottom label value", Rect},
};

// Reads and parses the document; prints the reason and returns false when the
// file cannot be read.
bool Load(XmlTree& document, const QString& path) {
  // An unreadable file is reported on standard error with the reader's own status text, and the
  // caller exits kExitFailed.
  if (!document.ReadTextFile(path)) {
    PrintError(QStringLiteral("%1: %2").arg(path, document.Status()));
    return false;
  }
  // The parse result is not checked here: a document that is not well formed is still handed to
  // the lookups.
  document.ParseText();
  return true;
}

int Status(const QStringList& args) {
  if (args.size() != 1) {
    return UsageError(kXmlCommands[0]);
  }
  XmlTree document;
  if (!document.ReadTextFile(args.at(0))) {
    // The status goes to standard output even when the file cannot be read, because for this
    // command the printed status and the exit code are the answer.
    PrintLine(document.Status());
    return kUnreadable;
  }
  const bool wellFormed = document.ParseText();
  PrintLine(document.Status());
  return wellFormed ? kWellFormed : kNotWellFormed;
}

int Text(const QStringList& args) {
  if (args.size() != 3) {
    return UsageError(kXmlCommands[1]);
  }
  XmlTree document;
  if (!Load(document, args.at(0))) {
    return kExitFailed;
  }
  PrintLine(SkinText(document, args.at(1), args.at(2)));
  return 0;
}

int Attribute(const QStringList& args) {
  if (args.size() != 4) {
    return UsageError(kXmlCommands[2]);
  }
  XmlTree document;
  if (!Load(document, args.at(0))) {
    return kExitFailed;
  }
  PrintLine(SkinAttribute(document, args.at(1), args.at(2), args.at(3)));
  return 0;
}

int Rect(const QStringList& args) {
  if (args.size() != 3) {
    return UsageError(kXmlCommands[3]);
  }
  XmlTree document;
  if (!Load(document, args.at(0))) {
    return kExitFailed;
  }
  // An absent entry gives empty text to ParseSkinRect; a line is still printed and the exit code
  // is 0.
  const SkinRect rect = ParseSkinRect(SkinText(document, args.at(1), args.at(2)));
  PrintLine(QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(rect.left)
                .arg(rect.top)
                .arg(rect.right)
                .arg(rect.bottom)
                .arg(rect.label)
                .arg(rect.value));
  return 0;
}

}  // namespace

std::span<const Command> XmlCommands() { return kXmlCommands; }
