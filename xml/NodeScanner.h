#pragma once

#include <QByteArrayView>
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

// One node as read by a scanner. Offsets count the scanner's code units (UTF-16
// units or bytes) from the start of the scanned text.
struct XmlNode {
  int kind = kNodeEndOfText;
  qsizetype start = 0;
  qsizetype length = 0;
  // The name of a start or end tag.
  qsizetype nameStart = 0;
  qsizetype nameLength = 0;
  // A start tag that ends in "/>".
  bool empty = false;
  // Set for kNodeError only: what was wrong, and (UTF-16 scanner only) the message.
  const char* errorWhat = nullptr;
  bool unterminated = false;
  QString error;
};

// The message of a scan error at the given offset (in UTF-16 units).
QString ScanErrorMessage(const char* what, bool unterminated, qsizetype offset);

// Reads one node at a time from a text, character by character, in UTF-16 units
// or in the bytes of a document kept as UTF-8 (markup is ASCII either way, and
// every other character is read as one above code 127). It never reads outside the
// text it was given: a node cut off by the end of the text is an error
// ("... unterminated") that spans the rest of the text.
template <typename Char>
class BasicNodeScanner {
 public:
  BasicNodeScanner(const Char* text, qsizetype size) : m_text(text), m_size(size) {}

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
  int ScanUntil(qsizetype offset, qsizetype skip, const char* terminator, int kind, const char* what,
                XmlNode& node) const;
  int Incorrect(qsizetype offset, qsizetype length, const char* what, XmlNode& node) const;
  int Unterminated(qsizetype offset, const char* what, XmlNode& node) const;
  // The first c at or after from, or -1.
  qsizetype IndexOf(char c, qsizetype from) const;

  const Char* m_text;
  qsizetype m_size;
};

extern template class BasicNodeScanner<char16_t>;
extern template class BasicNodeScanner<unsigned char>;

// The scanner of a UTF-16 text.
class NodeScanner : public BasicNodeScanner<char16_t> {
 public:
  explicit NodeScanner(QStringView text) : BasicNodeScanner(text.utf16(), text.size()) {}
};

// The scanner of a document's bytes (see DocumentText.h); errors carry no message,
// as their offsets are to be told in UTF-16 units.
class ByteNodeScanner : public BasicNodeScanner<unsigned char> {
 public:
  explicit ByteNodeScanner(QByteArrayView text)
      : BasicNodeScanner(reinterpret_cast<const unsigned char*>(text.data()), text.size()) {}
};

// Space, tab, line feed or carriage return.
constexpr bool IsXmlSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
