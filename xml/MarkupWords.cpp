#include "xml/MarkupWords.h"

#include "xml/NodeScanner.h"

namespace markup {
namespace {

bool EndsLookupName(char16_t c) {
  switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
    case u'"':
    case u'\'':
    case u';':
      return true;
    default:
      return false;
  }
}

bool EndsAttributeName(char16_t c) {
  return IsXmlSpace(c) || c == u'=' || c == u'>' || c == u'/' || c == u'?';
}

bool EndsAttributeValue(char16_t c) { return IsXmlSpace(c) || c == u'>'; }

char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

bool SameText(QStringView a, QStringView b, bool ignoreCase) {
  if (a.size() != b.size()) {
    return false;
  }
  if (!ignoreCase) {
    return a == b;
  }
  for (qsizetype i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i].unicode()) != FoldAscii(b[i].unicode())) {
      return false;
    }
  }
  return true;
}

// One word of a start tag at *pos: a quoted string (returned without its quotes),
// a run up to a delimiter, or a lone delimiter. Moves *pos past the word.
QStringView ReadWord(QStringView text, qsizetype* pos, qsizetype end, bool (*endsWord)(char16_t)) {
  const qsizetype start = *pos;
  const char16_t c = text[start].unicode();
  if (c == u'"' || c == u'\'') {
    qsizetype close = start + 1;
    while (close < end && text[close] != c) {
      ++close;
    }
    *pos = close < end ? close + 1 : end;
    return text.sliced(start + 1, close - start - 1);
  }
  qsizetype i = start;
  while (i < end && !endsWord(text[i].unicode())) {
    ++i;
  }
  if (i == start) {
    ++i;
  }
  *pos = i;
  return text.sliced(start, i - start);
}

qsizetype SkipSpace(QStringView text, qsizetype i, qsizetype end) {
  while (i < end && IsXmlSpace(text[i].unicode())) {
    ++i;
  }
  return i;
}

}  // namespace

QStringView ReadName(QStringView text, qsizetype offset, qsizetype end, qsizetype* after) {
  end = qMin(end, text.size());
  qsizetype start = SkipSpace(text, offset, end);
  qsizetype i = start;
  while (i < end && !EndsLookupName(text[i].unicode())) {
    ++i;
  }
  if (after != nullptr) {
    *after = i;
  }
  return start < end ? text.sliced(start, i - start) : QStringView();
}

bool NameMatches(QStringView name, QStringView searched, bool ignoreCase) {
  if (searched.isEmpty()) {
    return true;
  }
  if (name.size() > searched.size() || !SameText(name, searched.first(name.size()), ignoreCase)) {
    return false;
  }
  if (name.size() == searched.size()) {
    return true;
  }
  const char16_t next = searched[name.size()].unicode();
  return next == u' ' || next == u'=' || next == u'/' || next == u'[' || next == u']';
}

std::optional<QStringView> FindAttribute(QStringView text, qsizetype from, qsizetype end, QStringView name,
                                         bool ignoreCase) {
  end = qMin(end, text.size());
  qsizetype i = from;
  for (;;) {
    i = SkipSpace(text, i, end);
    if (i >= end) {
      return std::nullopt;
    }
    const char16_t c = text[i].unicode();
    if (c == u'/' || c == u'>' || c == u'?') {
      return std::nullopt;
    }
    const QStringView word = ReadWord(text, &i, end, EndsAttributeName);
    const bool matches = !word.isEmpty() && NameMatches(word, name, ignoreCase);
    const qsizetype afterWord = SkipSpace(text, i, end);
    if (afterWord < end && text[afterWord] == u'=') {
      i = SkipSpace(text, afterWord + 1, end);
      if (i >= end) {
        return std::nullopt;
      }
      const QStringView value = ReadWord(text, &i, end, EndsAttributeValue);
      if (matches) {
        return value;
      }
    } else if (matches) {
      return word;
    }
  }
}

}  // namespace markup
