/*
 * Decodes and encodes 8-bit text by opening an iconv descriptor between a named character set and
 * UTF-16 in the machine's byte order, so the converted bytes can be read directly as QChars. Code
 * page numbers are looked up in a fixed table of iconv names, and the locale's character set is
 * asked for once and then cached. Convert runs the decoding loop through a 4096-byte buffer and
 * puts U+FFFD in place of each byte iconv rejects. EncodeAnsi has its own loop and writes "?" for
 * each UTF-16 unit the locale's set cannot take.
 */
#include "common/platform/TextCodec.h"

#include <QSysInfo>

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <clocale>
#include <vector>

namespace platform {
namespace {

struct CodePageName {
  unsigned codePage;
  const char* charset;
};

// Windows code page numbers and the names glibc's iconv knows them by.
constexpr CodePageName kCodePages[] = {
    {37, "IBM037"},       {437, "CP437"},        {500, "IBM500"},        {708, "ISO-8859-6"},
    {737, "CP737"},       {775, "CP775"},        {850, "CP850"},         {852, "CP852"},
    {855, "CP855"},       {857, "CP857"},        {858, "CP858"},         {860, "CP860"},
    {861, "CP861"},       {862, "CP862"},        {863, "CP863"},         {864, "CP864"},
    {865, "CP865"},       {866, "CP866"},        {869, "CP869"},         {874, "CP874"},
    {875, "CP875"},       {932, "CP932"},        {936, "GBK"},           {949, "CP949"},
    {950, "BIG5"},        {1026, "IBM1026"},     {1047, "IBM1047"},      {1200, "UTF-16LE"},
    {1201, "UTF-16BE"},   {1250, "CP1250"},      {1251, "CP1251"},       {1252, "CP1252"},
    {1253, "CP1253"},     {1254, "CP1254"},      {1255, "CP1255"},       {1256, "CP1256"},
    {1257, "CP1257"},     {1258, "CP1258"},      {1361, "JOHAB"},        {10000, "MACINTOSH"},
    {10007, "MAC-CYRILLIC"}, {12000, "UTF-32LE"}, {12001, "UTF-32BE"},   {20127, "ASCII"},
    {20866, "KOI8-R"},    {20932, "EUC-JP"},     {20936, "GB2312"},      {21866, "KOI8-U"},
    {28591, "ISO-8859-1"}, {28592, "ISO-8859-2"}, {28593, "ISO-8859-3"}, {28594, "ISO-8859-4"},
    {28595, "ISO-8859-5"}, {28596, "ISO-8859-6"}, {28597, "ISO-8859-7"}, {28598, "ISO-8859-8"},
    {28599, "ISO-8859-9"}, {28603, "ISO-8859-13"}, {28605, "ISO-8859-15"}, {38598, "ISO-8859-8"},
    {50220, "ISO-2022-JP"}, {50221, "ISO-2022-JP"}, {50222, "ISO-2022-JP"}, {50225, "ISO-2022-KR"},
    {51932, "EUC-JP"},    {51936, "GB2312"},     {51949, "EUC-KR"},      {52936, "HZ"},
    {54936, "GB18030"},   {65000, "UTF-7"},      {65001, "UTF-8"},
};

// Converts with an open iconv descriptor; unconvertible input becomes U+FFFD.
QString Convert(iconv_t cd, QByteArrayView bytes) {
  QString result;
  result.reserve(bytes.size());
  std::vector<char> out(4096);
  char* in = const_cast<char*>(bytes.data());
  size_t inLeft = size_t(bytes.size());
  const auto flush = [&](char* end) {
    // Each UTF-16 unit takes two bytes of the buffer, so 10 bytes written give 5 QChars.
    const auto units = (end - out.data()) / 2;
    result.append(reinterpret_cast<const QChar*>(out.data()), units);
  };
  while (inLeft > 0) {
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    // Flushed on every pass, failures included, because iconv has already written whatever it
    // converted before it stopped.
    flush(outPtr);
    if (done != size_t(-1)) {
      continue;
    }
    // E2BIG only means the buffer filled up; it was just flushed, so the loop goes on from where
    // iconv left the input.
    if (errno == E2BIG) {
      continue;
    }
    // EILSEQ or EINVAL (a sequence cut at the end): skip one byte and go on.
    result.append(QChar(0xFFFD));
    // Each skipped byte gives one U+FFFD, and the next pass starts at the byte after it.
    ++in;
    --inLeft;
    // Resets the descriptor's shift state, so a stateful set such as ISO-2022-JP starts clean
    // after the skipped byte.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  char* outPtr = out.data();
  size_t outLeft = out.size();
  // A null input asks iconv to write out whatever it still holds for the end of its state before
  // the result is returned.
  iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
  flush(outPtr);
  return result;
}

}  // namespace

QByteArray LocaleCharset() {
  // The programs run with the user's locale; nl_langinfo answers "ANSI_X3.4-1968"
  // until setlocale has been called, so ask for the environment's locale here.
  static const QByteArray charset = [] {
    // setlocale may overwrite the storage it returns on its next call, so the current name is
    // copied before the locale is changed.
    const char* previous = setlocale(LC_CTYPE, nullptr);
    const QByteArray saved = previous != nullptr ? QByteArray(previous) : QByteArray("C");
    // The empty name takes the locale from the environment; the old setting is put back at once
    // because LC_CTYPE is process-wide.
    setlocale(LC_CTYPE, "");
    QByteArray name = nl_langinfo(CODESET);
    setlocale(LC_CTYPE, saved.constData());
    return name.isEmpty() ? QByteArray("UTF-8") : name;
  }();
  return charset;
}

QByteArray CodePageCharset(unsigned codePage) {
  for (const auto& entry : kCodePages) {
    if (entry.codePage == codePage) {
      return entry.charset;
    }
  }
  return {};
}

std::optional<QString> DecodeCharset(QByteArrayView bytes, const QByteArray& charset) {
  // A target with the byte order spelled out writes no byte order mark, so the output bytes lie
  // exactly as QChar units do in memory.
  const char* target = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
  iconv_t cd = iconv_open(target, charset.constData());
  if (cd == iconv_t(-1)) {
    return std::nullopt;
  }
  QString text = Convert(cd, bytes);
  iconv_close(cd);
  return text;
}

QString DecodeAnsi(QByteArrayView bytes) {
  std::optional<QString> text = DecodeCharset(bytes, LocaleCharset());
  // When iconv does not know the locale's name, each byte becomes the character of the same value
  // (Latin-1).
  return text ? *text : QString::fromLatin1(bytes);
}

std::optional<QString> DecodeCodePage(QByteArrayView bytes, unsigned codePage) {
  const QByteArray charset = CodePageCharset(codePage);
  if (charset.isEmpty()) {
    return std::nullopt;
  }
  return DecodeCharset(bytes, charset);
}

QByteArray EncodeAnsi(const QString& text) {
  // With //TRANSLIT iconv may write a close replacement for a character the locale lacks, before
  // the "?" fallback below is needed.
  QByteArray target = LocaleCharset() + "//TRANSLIT";
  const char* source = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? "UTF-16LE" : "UTF-16BE";
  iconv_t cd = iconv_open(target.constData(), source);
  if (cd == iconv_t(-1)) {
    return text.toLocal8Bit();
  }
  QByteArray result;
  std::vector<char> out(4096);
  char* in = const_cast<char*>(reinterpret_cast<const char*>(text.utf16()));
  // The input length in bytes: two for each UTF-16 unit.
  size_t inLeft = size_t(text.size()) * 2;
  while (inLeft > 0) {
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    result.append(out.data(), outPtr - out.data());
    if (done == size_t(-1) && errno != E2BIG) {
      result.append('?');
      in += 2;
      inLeft = inLeft >= 2 ? inLeft - 2 : 0;
    }
  }
  iconv_close(cd);
  return result;
}

}  // namespace platform
