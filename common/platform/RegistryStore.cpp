#include "common/platform/RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "common/platform/AtomicFile.h"
#include "common/platform/DeepJsonReader.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/LockFile.h"

#include <cmath>
#include <vector>

// A store file is a JSON document, written with two-blank indentation:
//   {"format": "tarvik-registry", "version": 1, "root": "HKEY_LOCAL_MACHINE",
//    "values": [...], "keys": [...]}
// where every key is {"name": ..., "values": [...], "keys": [...]} and every value is
// {"name": ..., "type": "REG_SZ" | "REG_DWORD", "data": string | number}, one value per
// line. Lists keep the order in which keys and values were first created.
namespace platform {
namespace {

constexpr char kFormat[] = "tarvik-registry";
constexpr int kVersion = 1;
constexpr char kTypeString[] = "REG_SZ";
constexpr char kTypeDword[] = "REG_DWORD";
// Every key level nests an object and its "keys" list; its values add two more.
constexpr int kMaxJsonNesting = 2 * RegistryStore::kMaxKeyDepth + 8;
// Indentation stops growing here, so that a deep key costs the same bytes per level
// as a shallow one instead of bytes growing with the square of the depth.
constexpr qsizetype kMaxIndent = 32;

// Names compared the way QString::compare(..., Qt::CaseInsensitive) compares them:
// code point by code point after simple case folding.
QString FoldedName(const QString& name) {
  QString folded;
  folded.reserve(name.size());
  for (qsizetype i = 0; i < name.size(); ++i) {
    char32_t code = name.at(i).unicode();
    if (QChar::isHighSurrogate(code) && i + 1 < name.size() && name.at(i + 1).isLowSurrogate()) {
      code = QChar::surrogateToUcs4(name.at(i), name.at(i + 1));
      ++i;
    }
    const char32_t fold = QChar::toCaseFolded(code);
    if (QChar::requiresSurrogates(fold)) {
      folded.append(QChar(QChar::highSurrogate(fold)));
      folded.append(QChar(QChar::lowSurrogate(fold)));
    } else {
      folded.append(QChar(char16_t(fold)));
    }
  }
  return folded;
}

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

// Positions of the names in a list, by folded name. Short lists are searched in
// place; a long one (100,000 uninstall keys below one parent) gets the index on its
// first search, so that loading or changing such a store stays linear. The index
// follows appends and is dropped when an entry is removed.
class NameIndex {
 public:
  template <typename List, typename NameOf>
  qsizetype Find(const List& list, const QString& name, NameOf nameOf) {
    const qsizetype size = qsizetype(list.size());
    if (size < kIndexedFrom) {
      for (qsizetype i = 0; i < size; ++i) {
        if (SameName(nameOf(list[size_t(i)]), name)) {
          return i;
        }
      }
      return -1;
    }
    if (m_positions.size() != size) {
      m_positions.clear();
      m_positions.reserve(size);
      for (qsizetype i = 0; i < size; ++i) {
        m_positions.insert(FoldedName(nameOf(list[size_t(i)])), i);
      }
    }
    return m_positions.value(FoldedName(name), -1);
  }
  // NAME was appended at POSITION.
  void Appended(const QString& name, qsizetype position) {
    if (!m_positions.isEmpty()) {
      m_positions.insert(FoldedName(name), position);
    }
  }
  void Clear() { m_positions.clear(); }

 private:
  static constexpr qsizetype kIndexedFrom = 16;
  QHash<QString, qsizetype> m_positions;
};

struct KeyNode {
  QString name;
  QList<RegValue> values;
  std::vector<KeyNode> subKeys;
  NameIndex valueIndex;
  NameIndex keyIndex;
};

RegResult Failure(RegStatus status, const QString& text) { return RegResult{status, text}; }

QString RootName(RegRoot root) {
  return root == RegRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                       : QStringLiteral("HKEY_CURRENT_USER");
}

// "A\\B\" and "\A\B" name the key A\B; empty segments are dropped.
bool SplitKeyPath(const QString& keyPath, QStringList* segments) {
  if (!keyPath.isValidUtf16()) {
    return false;
  }
  *segments = keyPath.split('\\', Qt::SkipEmptyParts);
  return true;
}

QString DisplayKey(RegRoot root, const QStringList& segments) {
  return segments.isEmpty() ? RootName(root) : RootName(root) + '\\' + segments.join('\\');
}

KeyNode* FindChild(KeyNode* node, const QString& name) {
  const qsizetype index = node->keyIndex.Find(
      node->subKeys, name, [](const KeyNode& child) -> const QString& { return child.name; });
  return index < 0 ? nullptr : &node->subKeys[size_t(index)];
}

KeyNode* AddChild(KeyNode* node, const QString& name) {
  node->subKeys.push_back(KeyNode{name, {}, {}, {}, {}});
  node->keyIndex.Appended(name, qsizetype(node->subKeys.size()) - 1);
  return &node->subKeys.back();
}

void RemoveChild(KeyNode* node, const KeyNode* child) {
  node->subKeys.erase(node->subKeys.begin() + (child - node->subKeys.data()));
  node->keyIndex.Clear();
}

KeyNode* FindKey(KeyNode* node, const QStringList& segments) {
  for (const QString& segment : segments) {
    node = FindChild(node, segment);
    if (node == nullptr) {
      return nullptr;
    }
  }
  return node;
}

// Finds the key, creating it and its missing parents; sets *created when it did.
KeyNode* CreatePath(KeyNode* node, const QStringList& segments, bool* created) {
  for (const QString& segment : segments) {
    KeyNode* child = FindChild(node, segment);
    if (child == nullptr) {
      child = AddChild(node, segment);
      *created = true;
    }
    node = child;
  }
  return node;
}

qsizetype FindValue(KeyNode* node, const QString& name) {
  return node->valueIndex.Find(node->values, name,
                               [](const RegValue& value) -> const QString& { return value.name; });
}

void AddValue(KeyNode* node, const RegValue& value) {
  node->values.append(value);
  node->valueIndex.Appended(value.name, node->values.size() - 1);
}

void RemoveValue(KeyNode* node, qsizetype index) {
  node->values.removeAt(index);
  node->valueIndex.Clear();
}

// The public form of a loaded key, its lists moved over.
RegKeyTree TakeTree(KeyNode* node) {
  RegKeyTree tree;
  tree.name = std::move(node->name);
  tree.values = std::move(node->values);
  tree.subKeys.reserve(node->subKeys.size());
  for (KeyNode& child : node->subKeys) {
    tree.subKeys.push_back(TakeTree(&child));
  }
  return tree;
}

// --- Reading and writing the JSON form -------------------------------------------

bool ReadValue(const QJsonValue& json, RegValue* value, QString* why) {
  const QJsonObject object = json.toObject();
  const QJsonValue type = object.value("type");
  const QJsonValue data = object.value("data");
  if (!json.isObject() || !object.value("name").isString()) {
    *why = "a value without a name";
    return false;
  }
  value->name = object.value("name").toString();
  if (type == QLatin1String(kTypeString) && data.isString()) {
    value->type = RegValue::Type::String;
    value->stringData = data.toString();
    return true;
  }
  const double number = data.toDouble(-1);
  if (type == QLatin1String(kTypeDword) && data.isDouble() && number >= 0 && number <= 4294967295.0 &&
      std::floor(number) == number) {
    value->type = RegValue::Type::Dword;
    value->dwordData = quint32(number);
    return true;
  }
  *why = QStringLiteral("the value \"%1\" has a bad type or data").arg(value->name);
  return false;
}

bool ReadNode(const QJsonObject& object, KeyNode* node, int depth, QString* why) {
  const QJsonValue values = object.value("values");
  const QJsonValue keys = object.value("keys");
  if (!(values.isArray() || values.isUndefined()) || !(keys.isArray() || keys.isUndefined())) {
    *why = "\"values\" and \"keys\" must be lists";
    return false;
  }
  const QJsonArray valueList = values.toArray();
  const QJsonArray keyList = keys.toArray();
  node->values.reserve(valueList.size());
  node->subKeys.reserve(size_t(keyList.size()));
  for (const QJsonValue& json : valueList) {
    RegValue value;
    if (!ReadValue(json, &value, why)) {
      return false;
    }
    if (FindValue(node, value.name) >= 0) {
      *why = QStringLiteral("the value \"%1\" appears twice").arg(value.name);
      return false;
    }
    AddValue(node, value);
  }
  for (const QJsonValue& json : keyList) {
    const QJsonObject child = json.toObject();
    const QString name = child.value("name").toString();
    if (!json.isObject() || name.isEmpty() || name.contains('\\')) {
      *why = "a key without a valid name";
      return false;
    }
    if (FindChild(node, name) != nullptr) {
      *why = QStringLiteral("the key \"%1\" appears twice").arg(name);
      return false;
    }
    if (depth + 1 > RegistryStore::kMaxKeyDepth) {
      *why = QStringLiteral("keys nested deeper than %1 levels").arg(RegistryStore::kMaxKeyDepth);
      return false;
    }
    if (!ReadNode(child, AddChild(node, name), depth + 1, why)) {
      return false;
    }
  }
  return true;
}

// Parses a store file. Qt's parser is the faster one and reads every usual store; a
// store with keys nested deeper than it allows (1024 levels) goes to our own reader.
bool ParseStore(const QByteArray& bytes, QJsonValue* document, QString* why) {
  QJsonParseError error;
  const QJsonDocument parsed = QJsonDocument::fromJson(bytes, &error);
  if (error.error == QJsonParseError::DeepNesting) {
    return ReadDeepJson(bytes, kMaxJsonNesting, document, why);
  }
  if (parsed.isNull()) {
    *why = QStringLiteral("%1 at byte %2").arg(error.errorString()).arg(error.offset);
    return false;
  }
  *document = parsed.isObject() ? QJsonValue(parsed.object()) : QJsonValue(parsed.array());
  return true;
}

// A JSON string literal for TEXT, escaped the way QJsonDocument escapes it.
QByteArray Quoted(const QString& text) {
  const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
  return array.mid(1, array.size() - 2);
}

// Writes the node's "values" and "keys" members at INDENT. The writer is our own so
// that the members keep a fixed, readable order ("name" first) and every value sits
// on one line, which keeps the file easy to read and to compare.
void WriteNodeMembers(const KeyNode& node, const QByteArray& indent, QByteArray* out) {
  out->append(indent + "\"values\": [");
  for (qsizetype i = 0; i < node.values.size(); ++i) {
    const RegValue& value = node.values[i];
    const bool isString = value.type == RegValue::Type::String;
    out->append(i == 0 ? "\n" : ",\n");
    out->append(indent + "  {\"name\": " + Quoted(value.name) + ", \"type\": \"" +
                (isString ? kTypeString : kTypeDword) + "\", \"data\": " +
                (isString ? Quoted(value.stringData) : QByteArray::number(value.dwordData)) + "}");
  }
  out->append(node.values.isEmpty() ? "],\n" : "\n" + indent + "],\n");
  out->append(indent + "\"keys\": [");
  for (size_t i = 0; i < node.subKeys.size(); ++i) {
    const KeyNode& child = node.subKeys[i];
    out->append(i == 0 ? "\n" : ",\n");
    const QByteArray inner = indent.size() < kMaxIndent ? indent + "    " : indent;
    out->append(indent + "  {\n" + inner + "\"name\": " + Quoted(child.name) + ",\n");
    WriteNodeMembers(child, inner, out);
    out->append("\n" + indent + "  }");
  }
  out->append(node.subKeys.empty() ? "]" : "\n" + indent + "]");
}

QByteArray WriteStore(RegRoot root, const KeyNode& tree) {
  QByteArray out = "{\n  \"format\": \"" + QByteArray(kFormat) +
                   "\",\n  \"version\": " + QByteArray::number(kVersion) +
                   ",\n  \"root\": " + Quoted(RootName(root)) + ",\n";
  WriteNodeMembers(tree, "  ", &out);
  out.append("\n}\n");
  return out;
}

// Reads the store file of ROOT into *tree; a missing file is an empty store.
RegResult LoadStore(const QString& path, RegRoot root, KeyNode* tree) {
  *tree = KeyNode{};
  QFile file(path);
  if (!file.exists()) {
    return {};
  }
  if (!file.open(QIODevice::ReadOnly)) {
    return Failure(RegStatus::IoError,
                   QStringLiteral("cannot read the registry file %1: %2").arg(path, file.errorString()));
  }
  QJsonValue document;
  QString why;
  if (!ParseStore(file.readAll(), &document, &why)) {
    // WHY says where the text stops being JSON.
  } else if (!document.isObject() || document.toObject().value("format") != QLatin1String(kFormat) ||
             document.toObject().value("version") != kVersion) {
    why = "not a registry store of a known version";
  } else if (document.toObject().value("root") != RootName(root)) {
    why = QStringLiteral("it does not hold %1").arg(RootName(root));
  } else if (ReadNode(document.toObject(), tree, 0, &why)) {
    return {};
  }
  *tree = KeyNode{};
  return Failure(RegStatus::Damaged,
                 QStringLiteral("the registry file %1 is damaged (%2); it is left as it is").arg(path, why));
}

// Writes the tree to a temporary file beside PATH, flushes it to disk and renames it
// over PATH, so that readers see either the old or the new store, never a part. The
// temporary file has a fixed name: writers hold the store's lock.
RegResult SaveStore(const QString& path, RegRoot root, const KeyNode& tree) {
  ReplaceOptions options;
  options.syncToDisk = true;
  options.newFileMode = 0644;
  options.fixedTemporaryName = true;
  const FileWriteResult result = ReplaceFileAtomically(path, WriteStore(root, tree), options);
  if (!result.Ok()) {
    return Failure(RegStatus::IoError,
                   QStringLiteral("cannot write the registry file %1: %2").arg(path, result.message));
  }
  return {};
}

}  // namespace

RegistryStore::RegistryStore() : RegistryStore(RegistryFolder()) {}

RegistryStore::RegistryStore(const QString& folder)
    : m_folder(folder.endsWith('/') ? folder : folder + '/') {}

bool RegistryStore::ParseRoot(const QString& text, RegRoot* root) {
  const auto is = [&](const char* name) {
    return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
  };
  if (is("HKEY_LOCAL_MACHINE") || is("HKLM")) {
    *root = RegRoot::LocalMachine;
    return true;
  }
  if (is("HKEY_CURRENT_USER") || is("HKCU")) {
    *root = RegRoot::CurrentUser;
    return true;
  }
  return false;
}

bool RegistryStore::ParseFullKey(const QString& text, RegRoot* root, QString* keyPath) {
  const qsizetype slash = text.indexOf('\\');
  if (!ParseRoot(slash < 0 ? text : text.left(slash), root)) {
    return false;
  }
  QStringList segments;
  if (!SplitKeyPath(slash < 0 ? QString() : text.mid(slash + 1), &segments)) {
    return false;
  }
  *keyPath = segments.join('\\');
  return true;
}

QString RegistryStore::FoldedName(const QString& name) { return platform::FoldedName(name); }

QString RegistryStore::StoreFile(RegRoot root) const { return m_folder + RootName(root) + ".json"; }

namespace {

RegResult KeyMissing(RegRoot root, const QStringList& segments) {
  return Failure(RegStatus::NotFound,
                 QStringLiteral("the key %1 does not exist").arg(DisplayKey(root, segments)));
}

// The reading half shared by the const operations: the tree, the key's segments and
// the key itself, which points into the tree.
struct ReadContext {
  KeyNode tree;
  QStringList segments;
  KeyNode* key = nullptr;
};

// Loads the store and finds the key; NotFound when the key is not there.
RegResult ReadKey(const QString& file, RegRoot root, const QString& keyPath, ReadContext* context) {
  if (!SplitKeyPath(keyPath, &context->segments)) {
    return Failure(RegStatus::InvalidArgument, "the key path is not valid text");
  }
  const RegResult loaded = LoadStore(file, root, &context->tree);
  if (!loaded.Ok()) {
    return loaded;
  }
  context->key = FindKey(&context->tree, context->segments);
  return context->key != nullptr ? RegResult{} : KeyMissing(root, context->segments);
}

RegResult ValueMissing(RegRoot root, const QStringList& segments, const QString& name) {
  const QString what =
      name.isEmpty() ? QStringLiteral("default value") : QStringLiteral("value \"%1\"").arg(name);
  return Failure(RegStatus::NotFound,
                 QStringLiteral("the key %1 has no %2").arg(DisplayKey(root, segments), what));
}

// One operation of a batch, its key path split and its texts checked.
struct CheckedOperation {
  const RegBatch::Operation* operation = nullptr;
  QStringList segments;
};

RegResult Check(RegRoot root, const RegBatch::Operation& operation, CheckedOperation* checked) {
  checked->operation = &operation;
  if (!SplitKeyPath(operation.keyPath, &checked->segments)) {
    return Failure(RegStatus::InvalidArgument, "the key path is not valid text");
  }
  if (!operation.value.name.isValidUtf16() || !operation.value.stringData.isValidUtf16()) {
    return Failure(RegStatus::InvalidArgument, "the value's name or data is not valid text");
  }
  if (checked->segments.size() > RegistryStore::kMaxKeyDepth) {
    return Failure(RegStatus::InvalidArgument,
                   QStringLiteral("the key path has %1 levels; keys can be at most %2 levels deep")
                       .arg(checked->segments.size())
                       .arg(RegistryStore::kMaxKeyDepth));
  }
  if (operation.kind == RegBatch::Operation::Kind::DeleteTree && checked->segments.isEmpty()) {
    return Failure(RegStatus::InvalidArgument,
                   QStringLiteral("%1 itself cannot be deleted").arg(RootName(root)));
  }
  return {};
}

RegResult SetValue(KeyNode* tree, const QStringList& segments, const RegValue& value, bool* changed) {
  KeyNode* key = CreatePath(tree, segments, changed);
  const qsizetype index = FindValue(key, value.name);
  if (index < 0) {
    AddValue(key, value);
    *changed = true;
    return {};
  }
  RegValue& existing = key->values[index];
  if (existing.type != value.type || existing.stringData != value.stringData ||
      existing.dwordData != value.dwordData) {
    existing.type = value.type;
    existing.stringData = value.stringData;
    existing.dwordData = value.dwordData;
    *changed = true;
  }
  return {};
}

RegResult DeleteValue(KeyNode* tree, RegRoot root, const QStringList& segments, const QString& name,
                      bool* changed) {
  KeyNode* key = FindKey(tree, segments);
  if (key == nullptr) {
    return KeyMissing(root, segments);
  }
  const qsizetype index = FindValue(key, name);
  if (index < 0) {
    return ValueMissing(root, segments, name);
  }
  RemoveValue(key, index);
  *changed = true;
  return {};
}

RegResult DeleteTree(KeyNode* tree, RegRoot root, const QStringList& segments, bool* changed) {
  KeyNode* parent = FindKey(tree, segments.mid(0, segments.size() - 1));
  const KeyNode* key = parent != nullptr ? FindChild(parent, segments.last()) : nullptr;
  if (key == nullptr) {
    return KeyMissing(root, segments);
  }
  RemoveChild(parent, key);
  *changed = true;
  return {};
}

RegResult Perform(KeyNode* tree, RegRoot root, const CheckedOperation& checked, bool* changed) {
  const RegBatch::Operation& operation = *checked.operation;
  switch (operation.kind) {
    case RegBatch::Operation::Kind::SetValue:
      return SetValue(tree, checked.segments, operation.value, changed);
    case RegBatch::Operation::Kind::CreateKey:
      CreatePath(tree, checked.segments, changed);
      return {};
    case RegBatch::Operation::Kind::DeleteValue:
      return DeleteValue(tree, root, checked.segments, operation.value.name, changed);
    case RegBatch::Operation::Kind::DeleteTree:
      return DeleteTree(tree, root, checked.segments, changed);
  }
  return Failure(RegStatus::InvalidArgument, "an unknown operation");
}

// Read-modify-write of one store under its lock. Every operation is checked before
// the store is touched; nothing is written when one fails, when they change nothing,
// or when the store on disk is damaged.
RegResult ApplyBatch(const QString& folder, const QString& file, RegRoot root, const RegBatch& batch) {
  std::vector<CheckedOperation> operations(size_t(batch.Operations().size()));
  for (qsizetype i = 0; i < batch.Operations().size(); ++i) {
    const RegResult checked = Check(root, batch.Operations()[i], &operations[size_t(i)]);
    if (!checked.Ok()) {
      return checked;
    }
  }
  if (operations.empty()) {
    return {};
  }
  if (!QDir().mkpath(folder)) {
    return Failure(RegStatus::IoError, QStringLiteral("cannot create the registry folder %1").arg(folder));
  }
  // The lock file stays beside the store: the registry folder is never emptied.
  const LockFile lock(folder + RootName(root) + ".lock", LockFile::Lifetime::Kept);
  if (!lock.Locked()) {
    return Failure(
        RegStatus::IoError,
        lock.HeldByAnother()
            ? QStringLiteral("the registry store %1 is locked by another process; nothing was changed")
                  .arg(file)
            : lock.ErrorString());
  }
  KeyNode tree;
  const RegResult loaded = LoadStore(file, root, &tree);
  if (!loaded.Ok()) {
    return loaded;
  }
  bool changed = false;
  for (const CheckedOperation& operation : operations) {
    const RegResult result = Perform(&tree, root, operation, &changed);
    if (!result.Ok()) {
      return result;
    }
  }
  return changed ? SaveStore(file, root, tree) : RegResult{};
}

RegBatch::Operation MakeOperation(RegBatch::Operation::Kind kind, const QString& keyPath,
                                  const QString& name) {
  RegBatch::Operation operation;
  operation.kind = kind;
  operation.keyPath = keyPath;
  operation.value.name = name;
  return operation;
}

}  // namespace

void RegBatch::SetString(const QString& keyPath, const QString& name, const QString& data) {
  Operation operation = MakeOperation(Operation::Kind::SetValue, keyPath, name);
  operation.value.type = RegValue::Type::String;
  operation.value.stringData = data;
  m_operations.append(operation);
}

void RegBatch::SetDword(const QString& keyPath, const QString& name, quint32 data) {
  Operation operation = MakeOperation(Operation::Kind::SetValue, keyPath, name);
  operation.value.type = RegValue::Type::Dword;
  operation.value.dwordData = data;
  m_operations.append(operation);
}

void RegBatch::CreateKey(const QString& keyPath) {
  m_operations.append(MakeOperation(Operation::Kind::CreateKey, keyPath, {}));
}

void RegBatch::DeleteValue(const QString& keyPath, const QString& name) {
  m_operations.append(MakeOperation(Operation::Kind::DeleteValue, keyPath, name));
}

void RegBatch::DeleteTree(const QString& keyPath) {
  m_operations.append(MakeOperation(Operation::Kind::DeleteTree, keyPath, {}));
}

RegResult RegistryStore::KeyExists(RegRoot root, const QString& keyPath) const {
  ReadContext context;
  return ReadKey(StoreFile(root), root, keyPath, &context);
}

RegResult RegistryStore::QueryValue(RegRoot root, const QString& keyPath, const QString& name,
                                    RegValue* value) const {
  ReadContext context;
  const RegResult result = ReadKey(StoreFile(root), root, keyPath, &context);
  if (!result.Ok()) {
    return result;
  }
  const qsizetype index = FindValue(context.key, name);
  if (index < 0) {
    return ValueMissing(root, context.segments, name);
  }
  if (value != nullptr) {
    *value = context.key->values[index];
  }
  return {};
}

RegResult RegistryStore::ListValues(RegRoot root, const QString& keyPath, QList<RegValue>* values) const {
  ReadContext context;
  const RegResult result = ReadKey(StoreFile(root), root, keyPath, &context);
  if (result.Ok() && values != nullptr) {
    *values = context.key->values;
  }
  return result;
}

RegResult RegistryStore::ListSubKeys(RegRoot root, const QString& keyPath, QStringList* names) const {
  ReadContext context;
  const RegResult result = ReadKey(StoreFile(root), root, keyPath, &context);
  if (result.Ok() && names != nullptr) {
    names->clear();
    for (const KeyNode& child : context.key->subKeys) {
      names->append(child.name);
    }
  }
  return result;
}

RegResult RegistryStore::ReadTree(RegRoot root, const QString& keyPath, RegKeyTree* tree) const {
  ReadContext context;
  const RegResult result = ReadKey(StoreFile(root), root, keyPath, &context);
  if (result.Ok() && tree != nullptr) {
    *tree = TakeTree(context.key);
  }
  return result;
}

RegResult RegistryStore::CreateKey(RegRoot root, const QString& keyPath) {
  RegBatch batch;
  batch.CreateKey(keyPath);
  return Apply(root, batch);
}

RegResult RegistryStore::SetString(RegRoot root, const QString& keyPath, const QString& name,
                                   const QString& data) {
  RegBatch batch;
  batch.SetString(keyPath, name, data);
  return Apply(root, batch);
}

RegResult RegistryStore::SetDword(RegRoot root, const QString& keyPath, const QString& name, quint32 data) {
  RegBatch batch;
  batch.SetDword(keyPath, name, data);
  return Apply(root, batch);
}

RegResult RegistryStore::DeleteValue(RegRoot root, const QString& keyPath, const QString& name) {
  RegBatch batch;
  batch.DeleteValue(keyPath, name);
  return Apply(root, batch);
}

RegResult RegistryStore::DeleteTree(RegRoot root, const QString& keyPath) {
  RegBatch batch;
  batch.DeleteTree(keyPath);
  return Apply(root, batch);
}

RegResult RegistryStore::Apply(RegRoot root, const RegBatch& batch) {
  return ApplyBatch(m_folder, StoreFile(root), root, batch);
}

}  // namespace platform
