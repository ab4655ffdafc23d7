/*
 * Splits markup text into nodes one call at a time, for UTF-16 units and for document bytes
 * through the same template. Scan sends a '<' to ScanMarkup, which picks a start tag, end tag or
 * processing instruction, or, via ScanDeclaration, a comment, CDATA section or document type, by
 * the units that follow; anything else goes to ScanText. Each path fills the node's length and,
 * for tags, its name, and returns the kind. Faults go through Incorrect, with a fixed short
 * length, or Unterminated, which spans the rest of the text. The scanner holds only a pointer and
 * a size, so calls are independent of each other.
 */
#include "xml/NodeScanner.h"

#include <cstring>

namespace {

// Letters, ':' and '_' and every character above code 96 may start an element name.
bool StartsElementName(char16_t c) { return c == u':' || c == u'_' || !(c <= 64 || (c >= 91 && c <= 96)); }

// Names in start and end tags run up to these characters.
bool EndsTagName(char16_t c) { return IsXmlSpace(c) || c == u'/' || c == u'>'; }

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

}  // namespace

// E.g. "Comment at offset 5 unterminated" or "Incorrect comment tag at offset 5".
QString ScanErrorMessage(const char* what, bool unterminated, qsizetype offset) {
  return unterminated ? QStringLiteral("%1 at offset %2 unterminated").arg(QLatin1String(what)).arg(offset)
                      : QStringLiteral("Incorrect %1 at offset %2").arg(QLatin1String(what)).arg(offset);
}

template <typename Char>
qsizetype BasicNodeScanner<Char>::IndexOf(char c, qsizetype from) const {
  // Callers pass only ASCII characters, which match a byte and a UTF-16 unit alike; memchr serves
  // the bytes.
  if (from >= m_size) {
    return -1;
  }
  if constexpr (sizeof(Char) == 1) {
    const void* found = std::memchr(m_text + from, c, size_t(m_size - from));
    return found == nullptr ? -1 : static_cast<const Char*>(found) - m_text;
  } else {
    return QStringView(m_text, m_size).indexOf(QLatin1Char(c), from);
  }
}

template <typename Char>
int BasicNodeScanner<Char>::Scan(qsizetype offset, XmlNode& node) const {
  node.start = offset;
  node.length = 0;
  node.nameStart = 0;
  node.nameLength = 0;
  node.empty = false;
  if (offset < 0 || offset >= m_size) {
    node.kind = kNodeEndOfText;
    return node.kind;
  }
  node.kind = m_text[offset] == u'<' ? ScanMarkup(offset, node) : ScanText(offset, node);
  return node.kind;
}

template <typename Char>
int BasicNodeScanner<Char>::ScanText(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_size;
  qsizetype i = offset;
  // "  ab<" is text of length 4, leading blanks included; "  <" is whitespace of length 2. The
  // first unit is not '<', so the length is at least 1.
  while (i < end && IsXmlSpace(m_text[i])) {
    ++i;
  }
  if (i == end || m_text[i] == u'<') {
    node.length = i - offset;
    return kNodeWhitespace;
  }
  const qsizetype next = IndexOf('<', i);
  node.length = (next < 0 ? end : next) - offset;
  return kNodeText;
}

template <typename Char>
int BasicNodeScanner<Char>::ScanMarkup(qsizetype offset, XmlNode& node) const {
  if (offset + 1 >= m_size) {
    return Unterminated(offset, "tag", node);
  }
  const char16_t c = m_text[offset + 1];
  if (c == u'!') {
    return ScanDeclaration(offset, node);
  }
  if (c == u'/') {
    return ScanEndTag(offset, node);
  }
  if (c == u'?') {
    return ScanUntil(offset, 2, "?>", kNodeProcessingInstruction, "Processing instruction", node);
  }
  // Digits, '-' and '.' fail this test, so "<1" becomes an incorrect tag name character.
  if (StartsElementName(c)) {
    return ScanStartTag(offset, node);
  }
  // Length 1 consumes only the '<', so the caller resumes at the next unit.
  return Incorrect(offset, 1, "tag name character", node);
}

template <typename Char>
int BasicNodeScanner<Char>::ScanStartTag(qsizetype offset, XmlNode& node) const {
  const Char* p = m_text;
  const qsizetype end = m_size;
  qsizetype i = offset + 1;
  node.nameStart = i;
  while (i < end && !EndsTagName(p[i])) {
    ++i;
  }
  node.nameLength = i - node.nameStart;
  const qsizetype nameEnd = i;

  // Quotes count only where a value may begin (after '='). A '/' just before the '>'
  // makes the tag empty only when it follows the name, a blank or a quote: in
  // "<a b=x/>" it belongs to the value, and in "<a b/>" to the attribute name.
  enum class State { kTag, kValueStart, kQuoted, kUnquoted };
  // A quoted value skips every unit, '>' included, until its matching quote; elsewhere a '>' ends
  // the tag, even inside an unquoted value. The tag is empty only when emptySlash is the unit just
  // before '>': "<a/>" is empty, "<a / >" is not.
  State state = State::kTag;
  char16_t quote = 0;
  qsizetype emptySlash = -1;
  for (; i < end; ++i) {
    const char16_t c = p[i];
    switch (state) {
      case State::kTag:
        if (c == u'=') {
          state = State::kValueStart;
        } else if (c == u'/' && (i == nameEnd || IsXmlSpace(p[i - 1]) || IsQuote(p[i - 1]))) {
          emptySlash = i;
        }
        break;
      case State::kValueStart:
        if (IsXmlSpace(c)) {
          break;
        }
        if (IsQuote(c)) {
          quote = c;
          state = State::kQuoted;
          break;
        }
        state = State::kUnquoted;
        [[fallthrough]];
      // Also reached on the first non-blank after '=', so in "<a b= />" the slash follows a blank
      // and marks the tag empty.
      case State::kUnquoted:
        if (IsXmlSpace(c)) {
          state = State::kTag;
        } else if (c == u'/' && (IsXmlSpace(p[i - 1]) || IsQuote(p[i - 1]))) {
          emptySlash = i;
        }
        break;
      case State::kQuoted:
        if (c == quote) {
          state = State::kTag;
        }
        continue;
    }
    if (c == u'>') {
      node.length = i + 1 - offset;
      node.empty = emptySlash == i - 1;
      return kNodeElement;
    }
  }
  return Unterminated(offset, "Element tag", node);
}

template <typename Char>
int BasicNodeScanner<Char>::ScanEndTag(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_size;
  qsizetype i = offset + 2;
  node.nameStart = i;
  while (i < end && !EndsTagName(m_text[i])) {
    ++i;
  }
  node.nameLength = i - node.nameStart;
  // The tag ends at the first '>' after the name, whatever lies between; "</>" is an end tag with
  // an empty name.
  const qsizetype close = IndexOf('>', i);
  if (close < 0) {
    node.nameLength = 0;
    return Unterminated(offset, "Element end tag", node);
  }
  node.length = close + 1 - offset;
  return kNodeEndTag;
}

template <typename Char>
int BasicNodeScanner<Char>::ScanDeclaration(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_size;
  if (offset + 2 >= end) {
    return Unterminated(offset, "tag", node);
  }
  const char16_t c = m_text[offset + 2];
  switch (c) {
    case u'-':
      if (offset + 3 >= end) {
        return Unterminated(offset, "tag", node);
      }
      if (m_text[offset + 3] != u'-') {
        return Incorrect(offset, 3, "comment tag", node);
      }
      return ScanUntil(offset, 4, "-->", kNodeComment, "Comment", node);
    case u'[':
      if (offset + 3 >= end) {
        return Unterminated(offset, "tag", node);
      }
      // Only the 'C' is checked, not the rest of "CDATA[".
      if (m_text[offset + 3] != u'C') {
        return Incorrect(offset, 3, "tag", node);
      }
      return ScanUntil(offset, 4, "]]>", kNodeCdata, "CDATA Section", node);
    case u'D':
      return ScanDocType(offset, node);
    case u'E':
    case u'A':
    case u'N':
      // These declarations end at the first '>', with no nesting or quote handling, and count as
      // kNodeDocType.
      return ScanUntil(offset, 3, ">", kNodeDocType, "Doctype", node);
    default:
      return Incorrect(offset, 2, "! tag", node);
  }
}

template <typename Char>
int BasicNodeScanner<Char>::ScanDocType(qsizetype offset, XmlNode& node) const {
  // Inner declarations nest; quotes hide '<' and '>' anywhere in a document type.
  const Char* p = m_text;
  const qsizetype end = m_size;
  int depth = 0;
  // In "<!DOCTYPE r [<!ENTITY a 'x>'>]>" the inner '<' makes depth 1, the quoted x> is jumped
  // over, the next '>' brings depth back to 0 and the last '>' ends the node. A quote without its
  // partner makes the node unterminated.
  for (qsizetype i = offset + 3; i < end; ++i) {
    const char16_t c = p[i];
    if (IsQuote(c)) {
      const qsizetype close = IndexOf(char(c), i + 1);
      if (close < 0) {
        break;
      }
      i = close;
    } else if (c == u'<') {
      ++depth;
    } else if (c == u'>') {
      if (depth == 0) {
        node.length = i + 1 - offset;
        return kNodeDocType;
      }
      --depth;
    }
  }
  return Unterminated(offset, "Doctype", node);
}

template <typename Char>
int BasicNodeScanner<Char>::ScanUntil(qsizetype offset, qsizetype skip, const char* terminator, int kind,
                                      const char* what, XmlNode& node) const {
  const qsizetype tail = qsizetype(std::strlen(terminator)) - 1;
  // Starting at offset + skip + tail keeps the terminator from sharing units with the opening: in
  // "<!-->" the search starts at 6 and the '>' at 4 is passed over, while "<!---->" closes at 6
  // with length 7. The look-back from close therefore never goes below offset + skip.
  qsizetype from = offset + skip + tail;
  for (;;) {
    const qsizetype close = IndexOf('>', from);
    if (close < 0) {
      return Unterminated(offset, what, node);
    }
    bool matches = true;
    for (qsizetype k = 0; k < tail; ++k) {
      if (m_text[close - tail + k] != Char(terminator[k])) {
        matches = false;
        break;
      }
    }
    if (matches) {
      node.length = close + 1 - offset;
      return kind;
    }
    from = close + 1;
  }
}

template <typename Char>
int BasicNodeScanner<Char>::Incorrect(qsizetype offset, qsizetype length, const char* what,
                                      XmlNode& node) const {
  // Callers give 1, 2 or 3, so even an error node moves the caller on.
  node.length = length;
  node.errorWhat = what;
  node.unterminated = false;
  if constexpr (sizeof(Char) == 2) {
    node.error = ScanErrorMessage(what, false, offset);
  }
  return kNodeError;
}

template <typename Char>
int BasicNodeScanner<Char>::Unterminated(qsizetype offset, const char* what, XmlNode& node) const {
  // Positive, as Scan only gets here with an offset inside the text.
  node.length = m_size - offset;
  node.errorWhat = what;
  node.unterminated = true;
  if constexpr (sizeof(Char) == 2) {
    node.error = ScanErrorMessage(what, true, offset);
  }
  return kNodeError;
}

// The two instantiations the header declares extern; the member definitions exist only in this
// file.
template class BasicNodeScanner<char16_t>;
template class BasicNodeScanner<unsigned char>;
