#include "xml/NodeScanner.h"

namespace {

// Letters, ':' and '_' and every character above code 96 may start an element name.
bool StartsElementName(char16_t c) { return c == u':' || c == u'_' || !(c <= 64 || (c >= 91 && c <= 96)); }

// Names in start and end tags run up to these characters.
bool EndsTagName(char16_t c) { return IsXmlSpace(c) || c == u'/' || c == u'>'; }

bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }

}  // namespace

int NodeScanner::Scan(qsizetype offset, XmlNode& node) const {
  node.start = offset;
  node.length = 0;
  node.nameStart = 0;
  node.nameLength = 0;
  node.empty = false;
  if (offset < 0 || offset >= m_text.size()) {
    node.kind = kNodeEndOfText;
    return node.kind;
  }
  node.kind = m_text[offset] == u'<' ? ScanMarkup(offset, node) : ScanText(offset, node);
  return node.kind;
}

int NodeScanner::ScanText(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_text.size();
  qsizetype i = offset;
  while (i < end && IsXmlSpace(m_text[i].unicode())) {
    ++i;
  }
  if (i == end || m_text[i] == u'<') {
    node.length = i - offset;
    return kNodeWhitespace;
  }
  const qsizetype next = m_text.indexOf(u'<', i);
  node.length = (next < 0 ? end : next) - offset;
  return kNodeText;
}

int NodeScanner::ScanMarkup(qsizetype offset, XmlNode& node) const {
  if (offset + 1 >= m_text.size()) {
    return Unterminated(offset, "tag", node);
  }
  const char16_t c = m_text[offset + 1].unicode();
  if (c == u'!') {
    return ScanDeclaration(offset, node);
  }
  if (c == u'/') {
    return ScanEndTag(offset, node);
  }
  if (c == u'?') {
    return ScanUntil(offset, 2, u"?>", kNodeProcessingInstruction, "Processing instruction", node);
  }
  if (StartsElementName(c)) {
    return ScanStartTag(offset, node);
  }
  return Incorrect(offset, 1, "tag name character", node);
}

int NodeScanner::ScanStartTag(qsizetype offset, XmlNode& node) const {
  const char16_t* p = m_text.utf16();
  const qsizetype end = m_text.size();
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

int NodeScanner::ScanEndTag(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_text.size();
  qsizetype i = offset + 2;
  node.nameStart = i;
  while (i < end && !EndsTagName(m_text[i].unicode())) {
    ++i;
  }
  node.nameLength = i - node.nameStart;
  const qsizetype close = m_text.indexOf(u'>', i);
  if (close < 0) {
    node.nameLength = 0;
    return Unterminated(offset, "Element end tag", node);
  }
  node.length = close + 1 - offset;
  return kNodeEndTag;
}

int NodeScanner::ScanDeclaration(qsizetype offset, XmlNode& node) const {
  const qsizetype end = m_text.size();
  if (offset + 2 >= end) {
    return Unterminated(offset, "tag", node);
  }
  const char16_t c = m_text[offset + 2].unicode();
  switch (c) {
    case u'-':
      if (offset + 3 >= end) {
        return Unterminated(offset, "tag", node);
      }
      if (m_text[offset + 3] != u'-') {
        return Incorrect(offset, 3, "comment tag", node);
      }
      return ScanUntil(offset, 4, u"-->", kNodeComment, "Comment", node);
    case u'[':
      if (offset + 3 >= end) {
        return Unterminated(offset, "tag", node);
      }
      if (m_text[offset + 3] != u'C') {
        return Incorrect(offset, 3, "tag", node);
      }
      return ScanUntil(offset, 4, u"]]>", kNodeCdata, "CDATA Section", node);
    case u'D':
      return ScanDocType(offset, node);
    case u'E':
    case u'A':
    case u'N':
      return ScanUntil(offset, 3, u">", kNodeDocType, "Doctype", node);
    default:
      return Incorrect(offset, 2, "! tag", node);
  }
}

int NodeScanner::ScanDocType(qsizetype offset, XmlNode& node) const {
  // Inner declarations nest; quotes hide '<' and '>' anywhere in a document type.
  const char16_t* p = m_text.utf16();
  const qsizetype end = m_text.size();
  int depth = 0;
  for (qsizetype i = offset + 3; i < end; ++i) {
    const char16_t c = p[i];
    if (IsQuote(c)) {
      const qsizetype close = m_text.indexOf(QChar(c), i + 1);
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

int NodeScanner::ScanUntil(qsizetype offset, qsizetype skip, QStringView terminator, int kind,
                           const char* what, XmlNode& node) const {
  const qsizetype tail = terminator.size() - 1;
  qsizetype from = offset + skip + tail;
  for (;;) {
    const qsizetype close = m_text.indexOf(u'>', from);
    if (close < 0) {
      return Unterminated(offset, what, node);
    }
    if (m_text.sliced(close - tail, tail) == terminator.first(tail)) {
      node.length = close + 1 - offset;
      return kind;
    }
    from = close + 1;
  }
}

int NodeScanner::Incorrect(qsizetype offset, qsizetype length, const char* what, XmlNode& node) const {
  node.length = length;
  node.error = QStringLiteral("Incorrect %1 at offset %2").arg(QLatin1String(what)).arg(offset);
  return kNodeError;
}

int NodeScanner::Unterminated(qsizetype offset, const char* what, XmlNode& node) const {
  node.length = m_text.size() - offset;
  node.error = QStringLiteral("%1 at offset %2 unterminated").arg(QLatin1String(what)).arg(offset);
  return kNodeError;
}
