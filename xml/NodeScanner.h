#pragma once

#include <QString>
#include <QStringView>

// The kinds of node the scanner reports.
enum NodeKind : int {
  kNodeEndTag = 0,
  kNodeElement = 1,
  kNodeText = 2,
  kNodeWhitespace = 4,
  kNodeCdata = 8,
  kNodeProcessingInstruction = 16,
  kNodeComment = 32,
  kNodeDocType = 64,
  kNodeError = -1,
  kNodeEndOfText = -2,
};

// One node as read by NodeScanner. Offsets count UTF-16 units from the start of
// the scanned text.
struct XmlNode {
  int kind = kNodeEndOfText;
  qsizetype start = 0;
  qsizetype length = 0;
  // The name of a start or end tag.
  qsizetype nameStart = 0;
  qsizetype nameLength = 0;
  // A start tag that ends in "/>".
  bool empty = false;
  // Set for kNodeError only.
  QString error;
};

// Reads one node at a time from a text, character by character. It never reads
// outside the text it was given: a node cut off by the end of the text is an
// error ("... unterminated") that spans the rest of the text.
class NodeScanner {
 public:
  explicit NodeScanner(QStringView text) : m_text(text) {}

  // Reads the node that starts at offset into node and returns its kind. A node
  // always has a length of at least 1 unless it is kNodeEndOfText, so a caller
  // that goes on at start + length always gets further.
  int Scan(qsizetype offset, XmlNode& node) const;

 private:
  int ScanText(qsizetype offset, XmlNode& node) const;
  int ScanMarkup(qsizetype offset, XmlNode& node) const;
  int ScanStartTag(qsizetype offset, XmlNode& node) const;
  int ScanEndTag(qsizetype offset, XmlNode& node) const;
  int ScanDeclaration(qsizetype offset, XmlNode& node) const;
  int ScanDocType(qsizetype offset, XmlNode& node) const;
  // A node that ends with terminator (the last character is always '>'), searched
  // from offset + skip.
  int ScanUntil(qsizetype offset, qsizetype skip, QStringView terminator, int kind, const char* what,
                XmlNode& node) const;
  int Incorrect(qsizetype offset, qsizetype length, const char* what, XmlNode& node) const;
  int Unterminated(qsizetype offset, const char* what, XmlNode& node) const;

  QStringView m_text;
};

// Space, tab, line feed or carriage return.
constexpr bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
