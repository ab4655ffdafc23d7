/*
 * Reads element names and start-tag attributes back out of markup, for UTF-16 text and document
 * bytes alike: each template works on a Span of code units and returns a start and size, which the
 * public overloads slice into views of the caller's text. ReadName skips whitespace and takes
 * units up to a lookup delimiter. FindAttribute walks a tag with SkipSpace and ReadWord, pairing
 * each name with an optional '=' value. NameMatches accepts a searched name that goes on past the
 * document name after ' ', '=', '/', '[' or ']', and converts non-ASCII byte names to UTF-16
 * first.
 */
#include "xml/MarkupWords.h"

#include "xml/DocumentText.h"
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

// Only A to Z are folded, so ignoreCase leaves every non-ASCII unit as it stands.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; }

// A text of either kind as a pointer and a size.
template <typename Char>
struct Span {
  const Char* data;
  qsizetype size;
  Char operator[](qsizetype i) const { return data[i]; }
};

Span<char16_t> SpanOf(QStringView text) { return {text.utf16(), text.size()}; }
Span<unsigned char> SpanOf(QByteArrayView text) {
  // Read as unsigned, a byte above 127 widens to a value from 128 to 255 and never equals an ASCII
  // delimiter.
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// The same characters, one unit for one unit (an ASCII name read from the bytes
// has as many units as in UTF-16).
template <typename Char>
bool SameText(Span<Char> a, QStringView b, bool ignoreCase) {
  if (a.size != b.size()) {
    return false;
  }
  for (qsizetype i = 0; i < a.size; ++i) {
    const char16_t x = a[i];
    const char16_t y = b[i].unicode();
    if (ignoreCase ? FoldAscii(x) != FoldAscii(y) : x != y) {
      return false;
    }
  }
  return true;
}

template <typename Char>
bool NameMatchesIn(Span<Char> name, QStringView searched, bool ignoreCase) {
  if (searched.isEmpty()) {
    return true;
  }
  // The size test must come first, since first(name.size) needs name.size within searched. Name
  // "font" matches "font size" (the next unit is ' ') but not "fonts" (the next unit is 's').
  if (name.size > searched.size() || !SameText(name, searched.first(name.size), ignoreCase)) {
    return false;
  }
  if (name.size == searched.size()) {
    return true;
  }
  const char16_t next = searched[name.size].unicode();
  return next == u' ' || next == u'=' || next == u'/' || next == u'[' || next == u']';
}

// One word of a start tag at *pos: a quoted string (returned without its quotes),
// a run up to a delimiter, or a lone delimiter. Moves *pos past the word. The word
// is returned as its start and size.
template <typename Char>
std::pair<qsizetype, qsizetype> ReadWord(Span<Char> text, qsizetype* pos, qsizetype end,
                                         bool (*endsWord)(char16_t)) {
  // Callers keep *pos < end, as text[start] is read unchecked. For "'ab'" at 0 the word is {1, 2}
  // and *pos becomes 4; an unclosed quote runs to end. A delimiter at start is a one-unit word, so
  // *pos always advances.
  const qsizetype start = *pos;
  const char16_t c = text[start];
  if (c == u'"' || c == u'\'') {
    qsizetype close = start + 1;
    while (close < end && text[close] != c) {
      ++close;
    }
    *pos = close < end ? close + 1 : end;
    return {start + 1, close - start - 1};
  }
  qsizetype i = start;
  while (i < end && !endsWord(text[i])) {
    ++i;
  }
  if (i == start) {
    ++i;
  }
  *pos = i;
  return {start, i - start};
}

template <typename Char>
qsizetype SkipSpace(Span<Char> text, qsizetype i, qsizetype end) {
  while (i < end && IsXmlSpace(text[i])) {
    ++i;
  }
  return i;
}

template <typename Char>
std::pair<qsizetype, qsizetype> ReadNameIn(Span<Char> text, qsizetype offset, qsizetype end,
                                           qsizetype* after) {
  end = qMin(end, text.size);
  qsizetype start = SkipSpace(text, offset, end);
  qsizetype i = start;
  while (i < end && !EndsLookupName(text[i])) {
    ++i;
  }
  if (after != nullptr) {
    *after = i;
  }
  // Only whitespace up to end gives start -1, which ReadName turns into a null view; a delimiter
  // right after the whitespace gives size 0 with a valid start. *after is set either way.
  return start < end ? std::pair(start, i - start) : std::pair(qsizetype(-1), qsizetype(0));
}

bool WordMatches(Span<char16_t> text, qsizetype start, qsizetype size, QStringView name, bool ignoreCase) {
  return NameMatchesIn(Span<char16_t>{text.data + start, size}, name, ignoreCase);
}

bool WordMatches(Span<unsigned char> text, qsizetype start, qsizetype size, QStringView name,
                 bool ignoreCase) {
  // Goes through the public overload, so a non-ASCII byte name is compared as UTF-16.
  return NameMatches(QByteArrayView(text.data + start, size), name, ignoreCase);
}

template <typename Char>
std::optional<std::pair<qsizetype, qsizetype>> FindAttributeIn(Span<Char> text, qsizetype from, qsizetype end,
                                                               QStringView name, bool ignoreCase) {
  end = qMin(end, text.size);
  qsizetype i = from;
  for (;;) {
    i = SkipSpace(text, i, end);
    if (i >= end) {
      return std::nullopt;
    }
    const char16_t c = text[i];
    if (c == u'/' || c == u'>' || c == u'?') {
      return std::nullopt;
    }
    const auto word = ReadWord(text, &i, end, EndsAttributeName);
    // A zero-size word, such as an empty quoted string, never matches.
    const bool matches = word.second != 0 && WordMatches(text, word.first, word.second, name, ignoreCase);
    const qsizetype afterWord = SkipSpace(text, i, end);
    if (afterWord < end && text[afterWord] == u'=') {
      i = SkipSpace(text, afterWord + 1, end);
      if (i >= end) {
        return std::nullopt;
      }
      // A value stops only at whitespace or '>', so an unquoted "a/b" stays whole; an unmatched
      // pair's value is still read to step past it. For " src='a.png' alt>", "src" gives a.png and
      // "alt", having no '=', gives the word alt.
      const auto value = ReadWord(text, &i, end, EndsAttributeValue);
      if (matches) {
        return value;
      }
    } else if (matches) {
      return word;
    }
  }
}

}  // namespace

QStringView ReadName(QStringView text, qsizetype offset, qsizetype end, qsizetype* after) {
  const auto [start, size] = ReadNameIn(SpanOf(text), offset, end, after);
  return start < 0 ? QStringView() : text.sliced(start, size);
}

QByteArrayView ReadName(QByteArrayView text, qsizetype offset, qsizetype end, qsizetype* after) {
  const auto [start, size] = ReadNameIn(SpanOf(text), offset, end, after);
  return start < 0 ? QByteArrayView() : text.sliced(start, size);
}

bool NameMatches(QStringView name, QStringView searched, bool ignoreCase) {
  return NameMatchesIn(SpanOf(name), searched, ignoreCase);
}

bool NameMatches(QByteArrayView name, QStringView searched, bool ignoreCase) {
  if (document_text::IsAscii(name)) {
    return NameMatchesIn(SpanOf(name), searched, ignoreCase);
  }
  const QString wide = document_text::ToUtf16(name);
  return NameMatchesIn(SpanOf(QStringView(wide)), searched, ignoreCase);
}

std::optional<QStringView> FindAttribute(QStringView text, qsizetype from, qsizetype end, QStringView name,
                                         bool ignoreCase) {
  const auto found = FindAttributeIn(SpanOf(text), from, end, name, ignoreCase);
  return found ? std::optional(text.sliced(found->first, found->second)) : std::nullopt;
}

std::optional<QByteArrayView> FindAttribute(QByteArrayView text, qsizetype from, qsizetype end,
                                            QStringView name, bool ignoreCase) {
  const auto found = FindAttributeIn(SpanOf(text), from, end, name, ignoreCase);
  return found ? std::optional(text.sliced(found->first, found->second)) : std::nullopt;
}

}  // namespace markup
