/*
 * Converts between UTF-16 text and the byte form the header describes, checks whether bytes are
 * strict UTF-8, and maps byte offsets to UTF-16 offsets. Each scanning routine first calls
 * SkipAscii to pass runs of ASCII eight bytes at a time, then decodes one multi-byte sequence by
 * hand. FromUtf16 and ToUtf16 both allocate the largest output they could need and truncate it to
 * what was written.
 */
#include "xml/DocumentText.h"

#include <cstring>

namespace document_text {
namespace {

// The top bit of every byte in a 64-bit word is set here, so a word ANDed with it is zero only
// when all eight bytes are below 0x80.
constexpr quint64 kHighBits = 0x8080808080808080ull;

// The length of the run of ASCII bytes at p (up to end), eight bytes at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  while (end - p >= 8) {
    quint64 word;
    // memcpy reads the eight bytes without needing p to be aligned for a quint64.
    std::memcpy(&word, p, 8);
    if ((word & kHighBits) != 0) {
      break;
    }
    p += 8;
  }
  // Finishes byte by byte, both for a tail under eight bytes and for a word that held a non-ASCII
  // byte, stopping at that byte; the result is the first non-ASCII byte or end.
  while (p < end && *p < 0x80) {
    ++p;
  }
  return p;
}

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

}  // namespace

QByteArray FromUtf16(QStringView text) {
  // Three bytes per unit always suffice: a BMP unit takes at most three, and a surrogate pair's
  // two units take four.
  QByteArray bytes(text.size() * 3, Qt::Uninitialized);
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  const char16_t* p = text.utf16();
  const char16_t* end = p + text.size();
  while (p < end) {
    const char32_t c = *p++;
    if (c < 0x80) {
      *out++ = static_cast<unsigned char>(c);
    } else if (c < 0x800) {
      *out++ = static_cast<unsigned char>(0xC0 | c >> 6);
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    } else if (c >= 0xD800 && c < 0xDC00 && p < end && *p >= 0xDC00 && *p < 0xE000) {
      // Only a high surrogate followed by a low one is combined, e.g. D800 DC00 gives 0x10000 and
      // the bytes F0 90 80 80; any other surrogate falls to the three-byte branch below and so
      // survives the round trip.
      const char32_t code = 0x10000 + ((c - 0xD800) << 10) + (char32_t(*p++) - 0xDC00);
      *out++ = static_cast<unsigned char>(0xF0 | code >> 18);
      *out++ = static_cast<unsigned char>(0x80 | (code >> 12 & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (code >> 6 & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (code & 0x3F));
    } else {
      *out++ = static_cast<unsigned char>(0xE0 | c >> 12);
      *out++ = static_cast<unsigned char>(0x80 | (c >> 6 & 0x3F));
      *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
    }
  }
  bytes.truncate(out - reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

QString ToUtf16(QByteArrayView bytes) {
  if (bytes.isEmpty()) {
    return {};
  }
  // Each input byte yields at most one unit and a four-byte sequence yields two, so bytes.size()
  // units are enough.
  QString text(bytes.size(), Qt::Uninitialized);
  char16_t* out = reinterpret_cast<char16_t*>(text.data());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) {
    const unsigned char* ascii = SkipAscii(p, end);
    for (; p < ascii; ++p) {
      *out++ = *p;
    }
    if (p == end) {
      break;
    }
    // The bytes are well formed; a cut sequence at the end is dropped rather than
    // read past.
    const unsigned char lead = *p;
    // The lead byte alone picks the sequence length, so the three-byte form FromUtf16 gives an
    // unpaired surrogate comes back as that same single unit.
    if (lead < 0xE0) {
      if (end - p < 2) {
        break;
      }
      *out++ = char16_t((lead & 0x1F) << 6 | (p[1] & 0x3F));
      p += 2;
    } else if (lead < 0xF0) {
      if (end - p < 3) {
        break;
      }
      *out++ = char16_t((lead & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F));
      p += 3;
    } else {
      if (end - p < 4) {
        break;
      }
      // A four-byte sequence becomes a surrogate pair: 0x10000 gives D800 then DC00.
      const char32_t code = char32_t(lead & 0x07) << 18 | char32_t(p[1] & 0x3F) << 12 |
                            char32_t(p[2] & 0x3F) << 6 | char32_t(p[3] & 0x3F);
      *out++ = char16_t(0xD800 + ((code - 0x10000) >> 10));
      *out++ = char16_t(0xDC00 + ((code - 0x10000) & 0x3FF));
      p += 4;
    }
  }
  text.truncate(out - reinterpret_cast<char16_t*>(text.data()));
  return text;
}

bool IsStrictUtf8(QByteArrayView bytes, qsizetype* units) {
  const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* p = begin;
  const auto* end = p + bytes.size();
  // QString::fromUtf8 drops a mark at the very start.
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    return false;
  }
  // count tallies the units fromUtf8 would produce: one per ASCII byte and per two- or three-byte
  // sequence, two per four-byte sequence; *units is written only when the whole array passes.
  qsizetype count = 0;
  while (p < end) {
    const unsigned char* ascii = SkipAscii(p, end);
    count += ascii - p;
    p = ascii;
    if (p == end) {
      break;
    }
    const unsigned char lead = *p;
    const qsizetype left = end - p;
    // C0 and C1 are excluded because they can only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (left < 2 || !IsContinuation(p[1])) {
        return false;
      }
      p += 2;
      count += 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      // E0 with a second byte below A0 is overlong, and ED with A0 or above encodes a surrogate,
      // so the three-byte surrogate form FromUtf16 writes is rejected here.
      if (left < 3 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || (lead == 0xE0 && p[1] < 0xA0) ||
          (lead == 0xED && p[1] >= 0xA0)) {
        return false;
      }
      p += 3;
      count += 1;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      // F0 with a second byte below 90 is overlong and F4 with 90 or above lies past 0x10FFFF;
      // leads F5 and up reach the final branch.
      if (left < 4 || !IsContinuation(p[1]) || !IsContinuation(p[2]) || !IsContinuation(p[3]) ||
          (lead == 0xF0 && p[1] < 0x90) || (lead == 0xF4 && p[1] >= 0x90)) {
        return false;
      }
      p += 4;
      count += 2;
    } else {
      return false;
    }
  }
  *units = count;
  return true;
}

qsizetype Utf16Offset(QByteArrayView bytes, qsizetype offset) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // An offset past the end is clamped to the whole array.
  const auto* end = p + qMin(offset, bytes.size());
  qsizetype units = 0;
  while (p < end) {
    const unsigned char* ascii = SkipAscii(p, end);
    units += ascii - p;
    p = ascii;
    if (p < end) {
      // Each lead byte counts once, a four-byte lead twice, and continuation bytes not at all, so
      // an offset inside a sequence already counts its character: for C3 A9 both offset 1 and
      // offset 2 give 1.
      units += IsContinuation(*p) ? 0 : (*p >= 0xF0 ? 2 : 1);
      ++p;
    }
  }
  return units;
}

bool IsAscii(QByteArrayView bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  // An empty array counts as ASCII, since SkipAscii returns end at once.
  return SkipAscii(p, p + bytes.size()) == p + bytes.size();
}

}  // namespace document_text
