#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_map>
#include <vector>

#include "xml/TextFileReader.h"

struct XmlNode;

// One element of a document: offsets into the document text (its bytes, see
// DocumentText.h) and links to its neighbours, never a copy of its name or content.
struct ElementRecord {
  static constexpr quint32 kLevelMask = 0xFFFF;
  static constexpr quint32 kUnended = 0x100000;    // the end tag was missing
  static constexpr quint32 kIllFormed = 0x800000;  // record 0: the document is not well formed
  static constexpr quint32 kStartTagMask = 0x3FFFFF;
  static constexpr quint32 kEndTagShift = 22;

  quint32 start;            // offset of the '<' of the start tag
  quint32 length;           // start tag to the end of the end tag; the start tag alone when empty or unended
  quint32 tagLengths;       // start tag length in the low 22 bits, end tag length in the high 10 bits
  quint32 flags;            // nesting level in the low 16 bits, kUnended, kIllFormed
  quint32 parent;           // 0 for a top-level element
  quint32 firstChild;       // 0 if none
  quint32 nextSibling;      // 0 for the last child
  quint32 previousSibling;  // the first child's field holds the last child

  quint32 Level() const { return flags & kLevelMask; }
};

// The lenient reader of the skin documents. It reads a file of any common
// encoding (a UTF-8 file as it stands, others converted to UTF-8), builds a table
// of its elements, and answers lookups by walking the table and reading names and
// values from the text on demand; only what a lookup returns becomes UTF-16.
// Offsets in the status text count UTF-16 units, as in the text ReadTextFile gives. A badly formed document
// still yields every element that can be recognised; the status text names the first problem.
//
// A lookup starts with Rewind, moves with NextElement/NextChild/EnterChild, and
// reads ChildText/ChildAttribute of the element it arrived at (the "child").
class XmlTree {
 public:
  XmlTree();

  // Reads the file into the document text (see the free ReadDocumentFile). On failure
  // the text is empty, the status holds the system's message and every lookup
  // yields the empty text until the next successful read and parse.
  bool ReadTextFile(const QString& path);
  // Builds the element table from the document text; true when the document is
  // well formed (one root element, every element ended, no stray markup). The
  // status of the read comes first in the status text.
  bool ParseText();
  // Makes `text` the document text and parses it; the status describes the parse only.
  bool ParseText(const QString& text);

  void Rewind();
  // From the current element's next sibling (or the parent's first child) to the
  // first element named `name`; an empty name takes the first element.
  bool NextElement(QStringView name = {});
  // From the child's next sibling (or the current element's first child) to the
  // first child named `name`; moves to the root first when nothing is current.
  bool NextChild(QStringView name = {});
  // Makes the child the current element.
  void EnterChild();
  // The text content of the child, entity references decoded.
  QString ChildText() const;
  // The value of attribute `name` of the child, entity references decoded.
  QString ChildAttribute(QStringView name) const;

  const QString& Status() const { return m_status; }
  // The document text in the form of DocumentText.h.
  const QByteArray& Text() const { return m_text; }
  bool IsEmpty() const { return m_text.isEmpty(); }

  // The element table, for tools and tests. Index 0 is the document itself.
  quint32 ElementCount() const { return m_count; }
  const ElementRecord& Element(quint32 index) const { return Record(index); }
  quint32 StartTagLength(quint32 index) const;
  quint32 EndTagLength(quint32 index) const;
  // The element's name as lookups read it.
  QString ElementName(quint32 index) const;
  // What ChildText and ChildAttribute give for the element with this index.
  QString ElementText(quint32 index) const;
  QString ElementAttribute(quint32 index, QStringView name) const;
  quint32 Parent() const { return m_parent; }
  quint32 Current() const { return m_current; }
  quint32 Child() const { return m_child; }

 private:
  struct OpenTag {
    quint32 index;
    qsizetype nameStart;
    qsizetype nameLength;
  };

  static constexpr quint32 kPageBits = 16;
  static constexpr quint32 kPageSize = 1u << kPageBits;

  ElementRecord& Record(quint32 index) { return m_pages[index >> kPageBits][index & (kPageSize - 1)]; }
  const ElementRecord& Record(quint32 index) const {
    return m_pages[index >> kPageBits][index & (kPageSize - 1)];
  }
  void ResetTable(quint32 room);
  void Reserve(quint32 capacity);
  void SetTagLengths(quint32 index, qsizetype startTag, qsizetype endTag);

  void OpenElement(const XmlNode& node);
  void CloseElement(const XmlNode& node);
  void CloseUnended(quint32 index);
  void CloseOpenFrom(std::size_t first);
  void Problem(const QString& message);
  bool NameMatches(quint32 index, QStringView name) const;
  QByteArrayView RawName(quint32 index) const;
  QByteArrayView Slice(qsizetype start, qsizetype length) const {
    return QByteArrayView(m_text).sliced(start, length);
  }
  // The offset in UTF-16 units that a byte offset of the text stands for.
  qsizetype Utf16Offset(qsizetype offset) const;
  bool SameName(QByteArrayView a, QByteArrayView b) const;
  bool IgnoreCase() const { return (m_flags & kXmlIgnoreCase) != 0; }

  QByteArray m_text;
  QString m_status;
  quint32 m_flags = 0;

  quint32 m_parent = 0;
  quint32 m_current = 0;
  quint32 m_child = 0;
  int m_nodeKind = 0;

  // Pages of kPageSize records; only the last page may be shorter, so growing
  // copies at most one page.
  std::vector<std::unique_ptr<ElementRecord[]>> m_pages;
  quint32 m_lastPageSize = 0;
  quint32 m_capacity = 0;
  quint32 m_count = 0;
  // Tag lengths that do not fit their bits in the record (start tags of 4M units,
  // end tags of 1024): rare, so kept aside.
  std::unordered_map<quint32, quint32> m_longStartTags;
  std::unordered_map<quint32, quint32> m_longEndTags;

  // Parse state.
  std::vector<OpenTag> m_openTags;
  bool m_problem = false;
};
