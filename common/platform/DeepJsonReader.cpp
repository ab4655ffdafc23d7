/*
 * A recursive-descent JSON reader that turns UTF-8 bytes into one QJsonValue, with a nesting limit
 * the caller sets. ReadDeepJson builds a JsonReader over the bytes and calls Read, which checks
 * the whole text as UTF-8 first and then hands the cursor to ReadValue. ReadValue picks a reader
 * by the first byte (object, list, string, word or number), and each reader advances the shared
 * cursor m_pos, recursing for members and elements. Any failure records its message through Fail
 * and unwinds as false, and Read reports that message with the cursor's byte offset.
 */
#include "common/platform/DeepJsonReader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringDecoder>

#include <cstring>

namespace platform {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

class JsonReader {
 public:
  JsonReader(const QByteArray& bytes, int maxNesting)
      : m_begin(bytes.constData()),
        m_pos(bytes.constData()),
        m_end(bytes.constData() + bytes.size()),
        m_maxNesting(maxNesting) {}

  // The whole text as one value; false with *why set when it is not JSON.
  bool Read(QJsonValue* value, QString* why) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoded text is thrown away; only hasError matters. With the Stateless flag, a sequence
    // cut off at the end of the bytes also counts as an error instead of being kept for a later
    // call.
    [[maybe_unused]] const QString checked = decoder(QByteArrayView(m_begin, m_end - m_begin));
    if (decoder.hasError()) {
      *why = "not UTF-8 text";
      return false;
    }
    SkipBlanks();
    // The comma expression skips trailing blanks and then demands the end of the text. For
    // example, "1 x" reads 1, stops at the x and fails with "text after the document at byte 2".
    const bool read =
        ReadValue(value, 0) && (SkipBlanks(), m_pos == m_end || Fail("text after the document"));
    if (!read) {
      *why = QStringLiteral("%1 at byte %2").arg(m_error).arg(m_pos - m_begin);
    }
    return read;
  }

 private:
  // Always returns false, so it can be chained inside && and || conditions, as the conditions in
  // Read and ReadObject do.
  bool Fail(const char* what) {
    m_error = QString::fromLatin1(what);
    return false;
  }
  void SkipBlanks() {
    while (m_pos < m_end && (*m_pos == ' ' || *m_pos == '\n' || *m_pos == '\r' || *m_pos == '\t')) {
      ++m_pos;
    }
  }
  // Skips leading blanks itself, so callers need not skip them before a closing bracket, comma or
  // colon.
  bool Take(char c) {
    SkipBlanks();
    if (m_pos < m_end && *m_pos == c) {
      ++m_pos;
      return true;
    }
    return false;
  }

  bool ReadValue(QJsonValue* value, int depth) {
    if (m_pos == m_end) {
      return Fail("unexpected end of the text");
    }
    // The depth counts open objects and lists, and only an opening bracket is checked. With
    // maxNesting 2, "[[1]]" is read, but in "[[[1]]]" the third '[' arrives at depth 2 and is
    // refused.
    if ((*m_pos == '{' || *m_pos == '[') && depth >= m_maxNesting) {
      return Fail("nested too deeply");
    }
    switch (*m_pos) {
      case '{':
        return ReadObject(value, depth + 1);
      case '[':
        return ReadArray(value, depth + 1);
      case '"': {
        QString text;
        if (!ReadString(&text)) {
          return false;
        }
        *value = text;
        return true;
      }
      case 't':
        return ReadWord("true", QJsonValue(true), value);
      case 'f':
        return ReadWord("false", QJsonValue(false), value);
      case 'n':
        return ReadWord("null", QJsonValue(QJsonValue::Null), value);
      // Anything else goes to ReadNumber, including a stray '}' or ']'; ReadNumber fails with "not
      // a value" when no digit follows.
      default:
        return ReadNumber(value);
    }
  }

  bool ReadObject(QJsonValue* value, int depth) {
    ++m_pos;
    QJsonObject object;
    if (!Take('}')) {
      do {
        SkipBlanks();
        QString name;
        QJsonValue member;
        if (m_pos == m_end || *m_pos != '"') {
          return Fail("a member name is missing");
        }
        // Take skips blanks before it looks for the colon. A missing colon turns into a Fail
        // message here, while a failing ReadString has already set its own message.
        if (!ReadString(&name) || (!Take(':') && !Fail("a colon is missing"))) {
          return false;
        }
        SkipBlanks();
        if (!ReadValue(&member, depth)) {
          return false;
        }
        // A repeated member name replaces the earlier one, so the last value wins.
        object.insert(name, member);
      } while (Take(','));
      if (!Take('}')) {
        return Fail("an object is not closed");
      }
    }
    *value = object;
    return true;
  }

  bool ReadArray(QJsonValue* value, int depth) {
    ++m_pos;
    QJsonArray array;
    if (!Take(']')) {
      do {
        SkipBlanks();
        QJsonValue element;
        if (!ReadValue(&element, depth)) {
          return false;
        }
        array.append(element);
      } while (Take(','));
      if (!Take(']')) {
        return Fail("a list is not closed");
      }
    }
    *value = array;
    return true;
  }

  bool ReadWord(const char* word, const QJsonValue& meaning, QJsonValue* value) {
    const qsizetype length = qsizetype(std::strlen(word));
    // The remaining length is compared first, so memcmp never reads past the end; a text ending in
    // "tru" fails.
    if (m_end - m_pos < length || std::memcmp(m_pos, word, size_t(length)) != 0) {
      return Fail("an unknown word");
    }
    m_pos += length;
    *value = meaning;
    return true;
  }

  bool ReadNumber(QJsonValue* value) {
    const char* start = m_pos;
    const auto digits = [this] {
      const char* first = m_pos;
      while (m_pos < m_end && *m_pos >= '0' && *m_pos <= '9') {
        ++m_pos;
      }
      return m_pos > first;
    };
    if (m_pos < m_end && *m_pos == '-') {
      ++m_pos;
    }
    if (!digits()) {
      return Fail("not a value");
    }
    if (m_pos < m_end && *m_pos == '.' && (++m_pos, !digits())) {
      return Fail("a number without digits after its point");
    }
    if (m_pos < m_end && (*m_pos == 'e' || *m_pos == 'E')) {
      ++m_pos;
      if (m_pos < m_end && (*m_pos == '+' || *m_pos == '-')) {
        ++m_pos;
      }
      if (!digits()) {
        return Fail("a number without digits in its exponent");
      }
    }
    bool ok = false;
    // The whole span is converted at once. For example, "-1.5e+3" gives 1500. ok comes back false
    // for a value a double cannot hold, such as 1e999.
    const double number = QByteArray(start, m_pos - start).toDouble(&ok);
    if (!ok) {
      return Fail("a number out of range");
    }
    *value = number;
    return true;
  }

  // A string literal; the text was checked to be UTF-8 as a whole.
  bool ReadString(QString* text) {
    ++m_pos;
    // run marks the start of bytes that need no translation. Such a run is appended in one piece
    // when a quote or backslash is reached.
    const char* run = m_pos;
    while (true) {
      if (m_pos == m_end) {
        return Fail("a text is not closed");
      }
      const unsigned char c = static_cast<unsigned char>(*m_pos);
      if (c == '"' || c == '\\') {
        text->append(QString::fromUtf8(run, m_pos - run));
        ++m_pos;
        if (c == '"') {
          return true;
        }
        if (!ReadEscape(text)) {
          return false;
        }
        run = m_pos;
      } else if (c < 0x20) {
        return Fail("a control character in a text");
      } else {
        ++m_pos;
      }
    }
  }

  bool ReadEscape(QString* text) {
    if (m_pos == m_end) {
      return Fail("a text is not closed");
    }
    const char c = *m_pos++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        text->append(QChar(c));
        return true;
      case 'b':
        text->append(QChar('\b'));
        return true;
      case 'f':
        text->append(QChar('\f'));
        return true;
      case 'n':
        text->append(QChar('\n'));
        return true;
      case 'r':
        text->append(QChar('\r'));
        return true;
      case 't':
        text->append(QChar('\t'));
        return true;
      case 'u': {
        char16_t unit = 0;
        for (int i = 0; i < 4; ++i, ++m_pos) {
          const int digit = m_pos < m_end ? HexDigit(*m_pos) : -1;
          if (digit < 0) {
            return Fail("a bad \\u escape");
          }
          unit = char16_t(unit * 16 + digit);
        }
        text->append(QChar(unit));
        return true;
      }
      default:
        return Fail("an unknown escape");
    }
  }

  const char* m_begin;
  const char* m_pos;
  const char* m_end;
  const int m_maxNesting;
  QString m_error;
};

}  // namespace

bool ReadDeepJson(const QByteArray& bytes, int maxNesting, QJsonValue* value, QString* why) {
  // Each call gets its own reader, so no cursor or error text is carried from one call to the
  // next.
  return JsonReader(bytes, maxNesting).Read(value, why);
}

}  // namespace platform
