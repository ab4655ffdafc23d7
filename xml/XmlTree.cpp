/*
 * Turns a document's bytes into a flat table of element records and answers cursor lookups from
 * it. ParseText passes each node of a ByteNodeScanner either to OpenElement or to CloseElement.
 * OpenElement appends a record and pushes non-empty elements on the open-tag stack. CloseElement
 * ends the nearest open element of the same name, and elements left open are flattened by
 * CloseUnended so that their children become following siblings. Record 0 is the document: its
 * firstChild is the root and its flags collect kIllFormed. Lookups move three indices that Rewind
 * zeroes, and read names, text and attributes from the bytes only when asked.
 */
#include "xml/XmlTree.h"

#include <algorithm>
#include <cstring>

#include "xml/DocumentText.h"
#include "xml/Entities.h"
#include "xml/MarkupWords.h"
#include "xml/NodeScanner.h"

namespace {

// All ten end-tag bits set: an end tag this long or longer keeps its true length in m_longEndTags
// instead.
constexpr quint32 kMaxEndTagLength = 0x3FF;

// The UTF-16 text of document bytes with entity references decoded.
QString DecodedText(QByteArrayView bytes) {
  QString text = document_text::ToUtf16(bytes);
  // Without an '&' there is nothing to decode, so the decoding pass is skipped.
  return bytes.contains('&') ? DecodeEntities(text) : text;
}

// Lowers only 'A' to 'Z' (adding 32) and compares every other byte exactly, so it is called only
// once both names are known to be ASCII.
bool EqualsIgnoringAsciiCase(QByteArrayView a, QByteArrayView b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (qsizetype i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    x = x >= 'A' && x <= 'Z' ? char(x + 32) : x;
    y = y >= 'A' && y <= 'Z' ? char(y + 32) : y;
    if (x != y) {
      return false;
    }
  }
  return true;
}

}  // namespace

XmlTree::XmlTree() { ParseText(); }

bool XmlTree::ReadTextFile(const QString& path) {
  if (::ReadDocumentFile(path, m_text, m_status, m_flags)) {
    return true;
  }
  // The table of an earlier parse points into the text that is now gone.
  ResetTable(8);
  // With record 0 childless and the cursor at 0, every lookup fails until the next parse.
  Rewind();
  return false;
}

bool XmlTree::ParseText(const QString& text) {
  m_text = document_text::FromUtf16(text);
  // m_flags is left as the last read set it, so case handling still follows that file.
  m_status.clear();
  return ParseText();
}

// Keeps record 0 alone, zeroed. The long-length maps are keyed by index, so an earlier parse's
// entries must go; allocated pages stay, since Reserve only grows.
void XmlTree::ResetTable(quint32 room) {
  m_count = 1;
  m_longStartTags.clear();
  m_longEndTags.clear();
  Reserve(room);
  std::memset(&Record(0), 0, sizeof(ElementRecord));
}

// Every page but the last is full, which is what lets Record split an index into page and slot by
// its bits. New records are uninitialised, and OpenElement writes every field.
void XmlTree::Reserve(quint32 capacity) {
  while (m_capacity < capacity) {
    const quint32 wanted = capacity - m_capacity;
    if (m_pages.empty() || m_lastPageSize == kPageSize) {
      m_lastPageSize = std::min(kPageSize, wanted);
      m_pages.push_back(std::make_unique_for_overwrite<ElementRecord[]>(m_lastPageSize));
      m_capacity += m_lastPageSize;
    } else {
      // Example: a last page of 60000 with 10000 wanted is copied into a page of 65536 (capacity
      // +5536), and the next round adds a page of 4464.
      const quint32 size = std::min(kPageSize, m_lastPageSize + wanted);
      auto page = std::make_unique_for_overwrite<ElementRecord[]>(size);
      std::memcpy(page.get(), m_pages.back().get(), m_lastPageSize * sizeof(ElementRecord));
      m_pages.back() = std::move(page);
      m_capacity += size - m_lastPageSize;
      m_lastPageSize = size;
    }
  }
}

bool XmlTree::ParseText() {
  // The read's status is set aside here and put before this parse's own status at the end.
  const QString saved = std::move(m_status);
  m_status.clear();
  Rewind();
  // One record per 64 bytes plus 8, kept within 31 bits: a 6400-byte text reserves 108.
  ResetTable(quint32(std::min<qsizetype>(m_text.size() / 64 + 8, 0x7FFFFFFF)));
  m_problem = false;
  m_openTags.clear();

  bool wellFormed = false;
  if (m_text.isEmpty()) {
    m_status = QStringLiteral("Empty document");
  } else {
    const ByteNodeScanner scanner(m_text);
    XmlNode node;
    qsizetype offset = 0;
    for (;;) {
      const int kind = scanner.Scan(offset, node);
      if (kind == kNodeEndOfText) {
        break;
      }
      offset = node.start + node.length;
      if (kind == kNodeElement) {
        OpenElement(node);
      } else if (kind == kNodeEndTag) {
        CloseElement(node);
      } else if (kind == kNodeError) {
        Record(0).flags |= ElementRecord::kIllFormed;
        if (!m_problem) {
          Problem(ScanErrorMessage(node.errorWhat, node.unterminated, Utf16Offset(node.start)));
        }
      }
    }
    if (!m_openTags.empty()) {
      const OpenTag& innermost = m_openTags.back();
      Record(0).flags |= ElementRecord::kIllFormed;
      if (!m_problem) {
        Problem(QStringLiteral("Element '%1' at offset %2 not ended")
                    .arg(document_text::ToUtf16(Slice(innermost.nameStart, innermost.nameLength)))
                    .arg(Utf16Offset(Record(innermost.index).start)));
      }
      CloseOpenFrom(0);
    }
    Record(0).length = quint32(m_text.size());
    const quint32 root = Record(0).firstChild;
    if (root == 0) {
      m_status = QStringLiteral("No root element");
    } else if (Record(root).nextSibling != 0) {
      m_status = QStringLiteral("Root element has sibling");
    } else {
      wellFormed = (Record(0).flags & ElementRecord::kIllFormed) == 0;
    }
  }
  if (!saved.isEmpty()) {
    // Example: a read status "UTF-8 length 17 to 14 wide chars " joins a parse message with the
    // added space, giving two spaces before "No start tag".
    m_status = m_status.isEmpty() ? saved : saved + u' ' + m_status;
  }
  m_openTags.clear();
  m_openTags.shrink_to_fit();
  Rewind();
  return wellFormed;
}

void XmlTree::Problem(const QString& message) {
  if (!m_problem) {
    m_problem = true;
    m_status = message;
  }
}

void XmlTree::OpenElement(const XmlNode& node) {
  // A full table grows by half, so a count of 108 reserves 162. Once the count is 0xFFFFFFFF no
  // index is left, and the element gets no record.
  if (m_count == m_capacity) {
    if (m_count == 0xFFFFFFFF) {
      return;
    }
    Reserve(quint32(std::min<quint64>(quint64(m_count) * 3 / 2, 0xFFFFFFFF)));
  }
  const quint32 index = m_count++;
  // Level is the stack depth, capped to the 16 level bits; top-level elements have level 0 and
  // parent 0.
  const quint32 parent = m_openTags.empty() ? 0 : m_openTags.back().index;
  const quint32 level = quint32(std::min<std::size_t>(m_openTags.size(), ElementRecord::kLevelMask));

  ElementRecord& record = Record(index);
  record.start = quint32(node.start);
  record.length = quint32(node.length);
  record.flags = level;
  record.parent = parent;
  record.firstChild = 0;
  record.nextSibling = 0;
  // Until its end tag is seen the record covers only the start tag; self-closing elements keep it
  // so.
  SetTagLengths(index, node.length, 0);

  // The first child's previousSibling names the last child, so appending takes constant time, and
  // a lone child points to itself. Example: with children 5 and 7 (5 points to 7), adding 9 sets
  // 9's previousSibling to 7, 7's nextSibling to 9 and 5's previousSibling to 9.
  ElementRecord& parentRecord = Record(parent);
  if (parentRecord.firstChild == 0) {
    parentRecord.firstChild = index;
    record.previousSibling = index;
  } else {
    ElementRecord& first = Record(parentRecord.firstChild);
    record.previousSibling = first.previousSibling;
    Record(first.previousSibling).nextSibling = index;
    first.previousSibling = index;
  }

  if (!node.empty) {
    if (m_openTags.size() == m_openTags.capacity()) {
      m_openTags.reserve(m_openTags.capacity() * 2 + 6);
    }
    m_openTags.push_back({index, node.nameStart, node.nameLength});
  }
}

// Scans the stack from the innermost outwards; SameName ignores case only when the flags ask for
// it.
void XmlTree::CloseElement(const XmlNode& node) {
  const QByteArrayView name = Slice(node.nameStart, node.nameLength);
  std::size_t match = m_openTags.size();
  while (match > 0) {
    const OpenTag& tag = m_openTags[match - 1];
    if (SameName(Slice(tag.nameStart, tag.nameLength), name)) {
      break;
    }
    --match;
  }
  if (match == 0) {
    Record(0).flags |= ElementRecord::kIllFormed;
    if (!m_problem) {
      Problem(QStringLiteral("No start tag for end tag '%1' at offset %2")
                  .arg(document_text::ToUtf16(name))
                  .arg(Utf16Offset(node.start)));
    }
    return;
  }
  const std::size_t matched = match - 1;
  if (matched + 1 < m_openTags.size()) {
    // Example: in "<r>é<é>t</r>" the end tag r matches the outer entry while é is innermost; the
    // message gives 9 and 4 in UTF-16 units, and é is closed as unended.
    const OpenTag& innermost = m_openTags.back();
    Record(0).flags |= ElementRecord::kIllFormed;
    if (!m_problem) {
      // "+ 1": the offset of the end tag's '/', as the message has always given it.
      Problem(QStringLiteral("End tag '%1' at offset %2 does not match start tag '%3' at offset %4")
                  .arg(document_text::ToUtf16(name))
                  .arg(Utf16Offset(node.start) + 1)
                  .arg(document_text::ToUtf16(Slice(innermost.nameStart, innermost.nameLength)))
                  .arg(Utf16Offset(Record(innermost.index).start)));
    }
    CloseOpenFrom(matched + 1);
  }
  // With the inner entries cut off, the matched entry is last, so pop_back removes exactly it.
  const quint32 index = m_openTags[matched].index;
  ElementRecord& record = Record(index);
  record.length = quint32(node.start + node.length - record.start);
  SetTagLengths(index, StartTagLength(index), node.length);
  m_openTags.pop_back();
}

// Closes the open elements from m_openTags[first] inwards as unended. Working
// outwards-in moves every child up exactly once, so a long run of unended
// elements ("<br>" after "<br>") costs linear time; the resulting table is the
// same as when the innermost is closed first.
void XmlTree::CloseOpenFrom(std::size_t first) {
  for (std::size_t i = first; i < m_openTags.size(); ++i) {
    CloseUnended(m_openTags[i].index);
  }
  m_openTags.resize(first);
}

// The element keeps only its start tag; its children become its following
// siblings. It is the last child of its parent, being still open.
void XmlTree::CloseUnended(quint32 index) {
  ElementRecord& record = Record(index);
  const quint32 startTag = StartTagLength(index);
  record.length = startTag;
  record.flags |= ElementRecord::kUnended;
  SetTagLengths(index, startTag, 0);
  const quint32 firstMoved = record.firstChild;
  if (firstMoved == 0) {
    return;
  }
  const quint32 parent = record.parent;
  const quint32 lastMoved = Record(firstMoved).previousSibling;
  for (quint32 child = firstMoved; child != 0; child = Record(child).nextSibling) {
    Record(child).parent = parent;
  }
  record.firstChild = 0;
  // Appends the moved run right after the element, which relies on the element being its parent's
  // last child. Example: P with children A, E, where E has children x, y, ends with children A, E,
  // x, y, and A's previousSibling becomes y.
  record.nextSibling = firstMoved;
  Record(firstMoved).previousSibling = index;
  Record(Record(parent).firstChild).previousSibling = lastMoved;
}

// Example: a start tag of 5 and an end tag of 6 give 5 | 6 << 22. A length equal to the all-ones
// marker also goes to its map, so the marker always means the map holds the length.
void XmlTree::SetTagLengths(quint32 index, qsizetype startTag, qsizetype endTag) {
  ElementRecord& record = Record(index);
  quint32 startBits = quint32(startTag);
  if (startTag >= qsizetype(ElementRecord::kStartTagMask)) {
    m_longStartTags[index] = quint32(startTag);
    startBits = ElementRecord::kStartTagMask;
  }
  quint32 endBits = quint32(endTag);
  if (endTag >= qsizetype(kMaxEndTagLength)) {
    m_longEndTags[index] = quint32(endTag);
    endBits = kMaxEndTagLength;
  }
  record.tagLengths = startBits | endBits << ElementRecord::kEndTagShift;
}

quint32 XmlTree::StartTagLength(quint32 index) const {
  const quint32 bits = Record(index).tagLengths & ElementRecord::kStartTagMask;
  return bits == ElementRecord::kStartTagMask ? m_longStartTags.at(index) : bits;
}

quint32 XmlTree::EndTagLength(quint32 index) const {
  const quint32 bits = Record(index).tagLengths >> ElementRecord::kEndTagShift;
  return bits == kMaxEndTagLength ? m_longEndTags.at(index) : bits;
}

void XmlTree::Rewind() {
  m_parent = 0;
  m_current = 0;
  m_child = 0;
  m_nodeKind = 0;
}

QByteArrayView XmlTree::RawName(quint32 index) const {
  // The document (0) and indices past the table have no name; otherwise the name is read from just
  // after the '<', within the record's extent.
  if (index == 0 || index >= m_count) {
    return {};
  }
  const ElementRecord& record = Record(index);
  return markup::ReadName(m_text, qsizetype(record.start) + 1, qsizetype(record.start) + record.length);
}

QString XmlTree::ElementName(quint32 index) const { return document_text::ToUtf16(RawName(index)); }

bool XmlTree::NameMatches(quint32 index, QStringView name) const {
  return markup::NameMatches(RawName(index), name, IgnoreCase());
}

qsizetype XmlTree::Utf16Offset(qsizetype offset) const { return document_text::Utf16Offset(m_text, offset); }

// Names compare as their UTF-16 texts would: the same bytes are the same text, and
// without regard to case Qt's full case folding decides (it folds some non-ASCII
// letters to ASCII ones).
bool XmlTree::SameName(QByteArrayView a, QByteArrayView b) const {
  if (a == b) {
    return true;
  }
  if (!IgnoreCase()) {
    return false;
  }
  if (document_text::IsAscii(a) && document_text::IsAscii(b)) {
    return EqualsIgnoringAsciiCase(a, b);
  }
  return document_text::ToUtf16(a).compare(document_text::ToUtf16(b), Qt::CaseInsensitive) == 0;
}

bool XmlTree::NextElement(QStringView name) {
  // After Rewind the search starts at the document's first child, the root; later calls go on from
  // the current element's next sibling. On failure the cursor stays as it was.
  quint32 element = m_current != 0 ? Record(m_current).nextSibling : Record(m_parent).firstChild;
  for (; element != 0; element = Record(element).nextSibling) {
    if (NameMatches(element, name)) {
      m_current = element;
      m_parent = Record(element).parent;
      m_child = 0;
      m_nodeKind = kNodeElement;
      return true;
    }
  }
  return false;
}

bool XmlTree::NextChild(QStringView name) {
  if (m_current == 0) {
    // With nothing current, this first moves to the first child of m_parent, which is the root
    // after Rewind.
    NextElement();
  }
  quint32 element = m_child != 0 ? Record(m_child).nextSibling : Record(m_current).firstChild;
  for (; element != 0; element = Record(element).nextSibling) {
    if (NameMatches(element, name)) {
      m_child = element;
      m_current = Record(element).parent;
      m_parent = Record(m_current).parent;
      m_nodeKind = m_current != 0 ? kNodeElement : 0;
      return true;
    }
  }
  return false;
}

void XmlTree::EnterChild() {
  if (m_current == 0 || m_nodeKind != kNodeElement) {
    return;
  }
  m_parent = m_current;
  // With no child, current becomes 0, and the next NextChild starts again from the old current
  // element's first child.
  m_current = m_child;
  m_child = 0;
  m_nodeKind = m_current != 0 ? kNodeElement : 0;
}

QString XmlTree::ChildText() const { return ElementText(m_child); }

QString XmlTree::ChildAttribute(QStringView name) const {
  return m_nodeKind == kNodeElement ? ElementAttribute(m_child, name) : QString();
}

QString XmlTree::ElementText(quint32 index) const {
  if (index == 0 || index >= m_count) {
    return {};
  }
  const ElementRecord& record = Record(index);
  const quint32 endTag = EndTagLength(index);
  // Only an ended element without child elements has text; one with children, a self-closing one
  // or an unended one gives the empty text.
  if (record.firstChild != 0 || endTag == 0) {
    return {};
  }
  const qsizetype contentStart = qsizetype(record.start) + StartTagLength(index);
  const qsizetype contentEnd = qsizetype(record.start) + record.length - endTag;
  if (contentEnd <= contentStart || contentEnd > m_text.size()) {
    return {};
  }
  const QByteArrayView content = Slice(contentStart, contentEnd - contentStart);
  if (!content.contains('<')) {
    return DecodedText(content);
  }
  // Only the text and CDATA nodes count; whitespace runs between markup, comments
  // and processing instructions do not.
  QString text;
  // The scanner sees the text only up to the end tag, so only the content's own nodes are visited.
  const ByteNodeScanner scanner(QByteArrayView(m_text).first(contentEnd));
  XmlNode node;
  for (qsizetype offset = contentStart; scanner.Scan(offset, node) != kNodeEndOfText;
       offset = node.start + node.length) {
    const QByteArrayView stretch = Slice(node.start, node.length);
    if (node.kind == kNodeText) {
      text += DecodedText(stretch);
    } else if (node.kind == kNodeCdata) {
      // "<![C" may be followed by any six characters: what is cut counts UTF-16 units.
      const QString cdata = document_text::ToUtf16(stretch);
      if (cdata.size() > 12) {
        // Example: "<![CDATA[ab]]>" has 14 units and gives sliced(9, 2), which is "ab"; a section
        // of 12 units or fewer adds nothing.
        text += QStringView(cdata).sliced(9, cdata.size() - 12);
      }
    }
  }
  return text;
}

QString XmlTree::ElementAttribute(quint32 index, QStringView name) const {
  if (index == 0 || index >= m_count) {
    return {};
  }
  const ElementRecord& record = Record(index);
  // The search runs from just past the element name to the end of the start tag; an absent
  // attribute gives a null QString.
  const qsizetype tagEnd = qsizetype(record.start) + StartTagLength(index);
  qsizetype afterName = 0;
  markup::ReadName(m_text, qsizetype(record.start) + 1, tagEnd, &afterName);
  const auto value = markup::FindAttribute(m_text, afterName, tagEnd, name, IgnoreCase());
  return value ? DecodedText(*value) : QString();
}
