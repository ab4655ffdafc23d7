/*
 * Replaces character and entity references in a UTF-16 text with the characters they name.
 * DecodeEntities finds each '&', and ReadReference collects up to kMaxNameLength ASCII characters
 * up to ';'. The name then goes to CharacterReference for numeric forms, or to LookUpName, which
 * binary-searches the sorted table and retries in lower case. A code of 0 means "no reference"
 * throughout, and any '&' that does not start a reference is copied as it stands.
 */
#include "xml/Entities.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace {

// One table row: the entity name without '&' and ';', and its code point.
struct NamedEntity {
  std::string_view name;
  char32_t code;
};

// The named character entities of HTML 4.01 and "apos", sorted by name.
constexpr NamedEntity kEntities[] = {
    {"AElig", 198},    {"Aacute", 193},  {"Acirc", 194},   {"Agrave", 192},  {"Alpha", 913},
    {"Aring", 197},    {"Atilde", 195},  {"Auml", 196},    {"Beta", 914},    {"Ccedil", 199},
    {"Chi", 935},      {"Dagger", 8225}, {"Delta", 916},   {"ETH", 208},     {"Eacute", 201},
    {"Ecirc", 202},    {"Egrave", 200},  {"Epsilon", 917}, {"Eta", 919},     {"Euml", 203},
    {"Gamma", 915},    {"Iacute", 205},  {"Icirc", 206},   {"Igrave", 204},  {"Iota", 921},
    {"Iuml", 207},     {"Kappa", 922},   {"Lambda", 923},  {"Mu", 924},      {"Ntilde", 209},
    {"Nu", 925},       {"OElig", 338},   {"Oacute", 211},  {"Ocirc", 212},   {"Ograve", 210},
    {"Omega", 937},    {"Omicron", 927}, {"Oslash", 216},  {"Otilde", 213},  {"Ouml", 214},
    {"Phi", 934},      {"Pi", 928},      {"Prime", 8243},  {"Psi", 936},     {"Rho", 929},
    {"Scaron", 352},   {"Sigma", 931},   {"THORN", 222},   {"Tau", 932},     {"Theta", 920},
    {"Uacute", 218},   {"Ucirc", 219},   {"Ugrave", 217},  {"Upsilon", 933}, {"Uuml", 220},
    {"Xi", 926},       {"Yacute", 221},  {"Yuml", 376},    {"Zeta", 918},    {"aacute", 225},
    {"acirc", 226},    {"acute", 180},   {"aelig", 230},   {"agrave", 224},  {"alefsym", 8501},
    {"alpha", 945},    {"amp", 38},      {"and", 8743},    {"ang", 8736},    {"apos", 39},
    {"aring", 229},    {"asymp", 8776},  {"atilde", 227},  {"auml", 228},    {"bdquo", 8222},
    {"beta", 946},     {"brvbar", 166},  {"bull", 8226},   {"cap", 8745},    {"ccedil", 231},
    {"cedil", 184},    {"cent", 162},    {"chi", 967},     {"circ", 710},    {"clubs", 9827},
    {"cong", 8773},    {"copy", 169},    {"crarr", 8629},  {"cup", 8746},    {"curren", 164},
    {"dArr", 8659},    {"dagger", 8224}, {"darr", 8595},   {"deg", 176},     {"delta", 948},
    {"diams", 9830},   {"divide", 247},  {"eacute", 233},  {"ecirc", 234},   {"egrave", 232},
    {"empty", 8709},   {"emsp", 8195},   {"ensp", 8194},   {"epsilon", 949}, {"equiv", 8801},
    {"eta", 951},      {"eth", 240},     {"euml", 235},    {"euro", 8364},   {"exist", 8707},
    {"fnof", 402},     {"forall", 8704}, {"frac12", 189},  {"frac14", 188},  {"frac34", 190},
    {"frasl", 8260},   {"gamma", 947},   {"ge", 8805},     {"gt", 62},       {"hArr", 8660},
    {"harr", 8596},    {"hearts", 9829}, {"hellip", 8230}, {"iacute", 237},  {"icirc", 238},
    {"iexcl", 161},    {"igrave", 236},  {"image", 8465},  {"infin", 8734},  {"int", 8747},
    {"iota", 953},     {"iquest", 191},  {"isin", 8712},   {"iuml", 239},    {"kappa", 954},
    {"lArr", 8656},    {"lambda", 955},  {"lang", 9001},   {"laquo", 171},   {"larr", 8592},
    {"lceil", 8968},   {"ldquo", 8220},  {"le", 8804},     {"lfloor", 8970}, {"lowast", 8727},
    {"loz", 9674},     {"lrm", 8206},    {"lsaquo", 8249}, {"lsquo", 8216},  {"lt", 60},
    {"macr", 175},     {"mdash", 8212},  {"micro", 181},   {"middot", 183},  {"minus", 8722},
    {"mu", 956},       {"nabla", 8711},  {"nbsp", 160},    {"ndash", 8211},  {"ne", 8800},
    {"ni", 8715},      {"not", 172},     {"notin", 8713},  {"nsub", 8836},   {"ntilde", 241},
    {"nu", 957},       {"oacute", 243},  {"ocirc", 244},   {"oelig", 339},   {"ograve", 242},
    {"oline", 8254},   {"omega", 969},   {"omicron", 959}, {"oplus", 8853},  {"or", 8744},
    {"ordf", 170},     {"ordm", 186},    {"oslash", 248},  {"otilde", 245},  {"otimes", 8855},
    {"ouml", 246},     {"para", 182},    {"part", 8706},   {"permil", 8240}, {"perp", 8869},
    {"phi", 966},      {"pi", 960},      {"piv", 982},     {"plusmn", 177},  {"pound", 163},
    {"prime", 8242},   {"prod", 8719},   {"prop", 8733},   {"psi", 968},     {"quot", 34},
    {"rArr", 8658},    {"radic", 8730},  {"rang", 9002},   {"raquo", 187},   {"rarr", 8594},
    {"rceil", 8969},   {"rdquo", 8221},  {"real", 8476},   {"reg", 174},     {"rfloor", 8971},
    {"rho", 961},      {"rlm", 8207},    {"rsaquo", 8250}, {"rsquo", 8217},  {"sbquo", 8218},
    {"scaron", 353},   {"sdot", 8901},   {"sect", 167},    {"shy", 173},     {"sigma", 963},
    {"sigmaf", 962},   {"sim", 8764},    {"spades", 9824}, {"sub", 8834},    {"sube", 8838},
    {"sum", 8721},     {"sup", 8835},    {"sup1", 185},    {"sup2", 178},    {"sup3", 179},
    {"supe", 8839},    {"szlig", 223},   {"tau", 964},     {"there4", 8756}, {"theta", 952},
    {"thetasym", 977}, {"thinsp", 8201}, {"thorn", 254},   {"tilde", 732},   {"times", 215},
    {"trade", 8482},   {"uArr", 8657},   {"uacute", 250},  {"uarr", 8593},   {"ucirc", 251},
    {"ugrave", 249},   {"uml", 168},     {"upsih", 978},   {"upsilon", 965}, {"uuml", 252},
    {"weierp", 8472},  {"xi", 958},      {"yacute", 253},  {"yen", 165},     {"yuml", 255},
    {"zeta", 950},     {"zwj", 8205},    {"zwnj", 8204},
};

// Compilation fails if a row is added or removed without this count changing too.
static_assert(std::size(kEntities) == 253);

// The longest name ReadReference collects between '&' and ';'; it also sizes the name buffers here
// and in LookUpName, and fits '#' plus eight digits.
constexpr qsizetype kMaxNameLength = 9;

// std::lower_bound needs kEntities in the order string_view's operator< gives, which compares
// bytes, so upper-case spellings sort before lower-case ones ("Zeta" before "aacute"). Returns 0
// when the name is absent; no row has code 0.
char32_t FindEntity(std::string_view name) {
  const auto* found = std::lower_bound(std::begin(kEntities), std::end(kEntities), name,
                                       [](const NamedEntity& e, std::string_view n) { return e.name < n; });
  return found != std::end(kEntities) && found->name == name ? found->code : 0;
}

// Spellings that HTML defines in one case only ("AMP", "Hellip") are found by
// their lower-case form; names defined in both cases keep their own character.
char32_t LookUpName(std::string_view name) {
  // An exact match wins first, so "Alpha" gives 913 while "AMP" misses, is folded to "amp" and
  // gives 38.
  if (const char32_t code = FindEntity(name)) {
    return code;
  }
  // name is never longer than this buffer, because ReadReference, its only caller here, stops
  // collecting at kMaxNameLength characters.
  char folded[kMaxNameLength];
  std::transform(name.begin(), name.end(), folded,
                 [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
  return FindEntity(std::string_view(folded, name.size()));
}

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }
int HexValue(char c) {
  if (IsDecimal(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// "#65" or "#x41": the code point, or 0 when the name is not a character reference.
char32_t CharacterReference(std::string_view name) {
  // Examples: "#65" and "#x41" both give 65; "#x" has no digits and "#1g" has a bad digit, so both
  // give 0.
  if (name.size() < 2 || name[0] != '#') {
    return 0;
  }
  const bool hex = name[1] == 'x' || name[1] == 'X';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) {
    return 0;
  }
  // At most eight digits after '#': no overflow in 64 bits.
  quint64 value = 0;
  for (const char c : digits) {
    // HexValue also accepts decimal digits, so one loop serves both bases.
    const int digit = hex ? HexValue(c) : (IsDecimal(c) ? c - '0' : -1);
    if (digit < 0) {
      return 0;
    }
    value = value * (hex ? 16 : 10) + quint64(digit);
  }
  // Values above the Unicode range give 0, and so does "#0", so both stay literal text.
  return value <= 0x10FFFF ? char32_t(value) : 0;
}

// The reference at text[amp] ('&'): its code point and its length including '&'
// and ';', or code 0 when it is not a reference.
char32_t ReadReference(QStringView text, qsizetype amp, qsizetype* length) {
  char name[kMaxNameLength];
  // Lets the ';' sit right after a full-length name: with amp at 0, i reaches 10, where the name
  // already holds nine characters.
  const qsizetype limit = qMin(text.size(), amp + 1 + kMaxNameLength + 1);
  for (qsizetype i = amp + 1; i < limit; ++i) {
    const char16_t c = text[i].unicode();
    // Any non-ASCII unit ends the attempt, since every name and digit is ASCII.
    if (c >= 0x80) {
      return 0;
    }
    if (c == u';') {
      const std::string_view view(name, size_t(i - amp - 1));
      *length = i - amp + 1;
      // A name starting with '#' is never looked up as a named entity.
      return view.starts_with('#') ? CharacterReference(view) : LookUpName(view);
    }
    // A tenth character that is not ';' makes the name too long.
    if (i - amp - 1 == kMaxNameLength) {
      return 0;
    }
    name[i - amp - 1] = char(c);
  }
  // Text that ends before any ';' holds no reference.
  return 0;
}

}  // namespace

QString DecodeEntities(QStringView text) {
  // Text without '&' is returned as a copy with no further work.
  qsizetype amp = text.indexOf(u'&');
  if (amp < 0) {
    return text.toString();
  }
  QString result;
  result.reserve(text.size());
  // copied is the index of the first unit not yet appended; text between references goes in as one
  // slice.
  qsizetype copied = 0;
  while (amp >= 0) {
    qsizetype length = 0;
    const char32_t code = ReadReference(text, amp, &length);
    if (code != 0) {
      result.append(text.sliced(copied, amp - copied));
      // Code points above the BMP are appended as a surrogate pair, e.g. 0x10000 as D800 then
      // DC00.
      if (code >= 0x10000) {
        const char32_t high = 0xD800 + ((code - 0x10000) >> 10);
        const char32_t low = 0xDC00 + ((code - 0x10000) & 0x3FF);
        result.append(QChar(char16_t(high)));
        result.append(QChar(char16_t(low)));
      } else {
        result.append(QChar(char16_t(code)));
      }
      // The search resumes after the ';', so a decoded result is never decoded again: "&amp;lt;"
      // gives "&lt;".
      copied = amp + length;
      amp = text.indexOf(u'&', copied);
    } else {
      // An '&' that starts no reference stays in the text and the search moves one unit on, so
      // "&&amp;" gives "&&".
      amp = text.indexOf(u'&', amp + 1);
    }
  }
  // Appends whatever follows the last decoded reference.
  result.append(text.sliced(copied));
  return result;
}
