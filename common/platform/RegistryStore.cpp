#include "RegistryStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "SpecialFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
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

struct KeyNode {
  QString strName;
  QList<RegValue> values;
  std::vector<KeyNode> subKeys;
};

QString ErrnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

RegResult Failure(RegStatus status, const QString& text) { return RegResult{status, text}; }

QString RootName(RegRoot root) {
  return root == RegRoot::LocalMachine ? QStringLiteral("HKEY_LOCAL_MACHINE")
                                       : QStringLiteral("HKEY_CURRENT_USER");
}

bool SameName(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) == 0; }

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
  for (KeyNode& child : node->subKeys) {
    if (SameName(child.strName, name)) {
      return &child;
    }
  }
  return nullptr;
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
      node->subKeys.push_back(KeyNode{segment, {}, {}});
      child = &node->subKeys.back();
      *created = true;
    }
    node = child;
  }
  return node;
}

qsizetype FindValue(const KeyNode& node, const QString& name) {
  for (qsizetype i = 0; i < node.values.size(); ++i) {
    if (SameName(node.values[i].strName, name)) {
      return i;
    }
  }
  return -1;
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
  value->strName = object.value("name").toString();
  if (type == QLatin1String(kTypeString) && data.isString()) {
    value->type = RegValue::Type::String;
    value->strData = data.toString();
    return true;
  }
  const double number = data.toDouble(-1);
  if (type == QLatin1String(kTypeDword) && data.isDouble() && number >= 0 && number <= 4294967295.0 &&
      std::floor(number) == number) {
    value->type = RegValue::Type::Dword;
    value->nData = quint32(number);
    return true;
  }
  *why = QStringLiteral("the value \"%1\" has a bad type or data").arg(value->strName);
  return false;
}

bool ReadNode(const QJsonObject& object, KeyNode* node, QString* why) {
  const QJsonValue values = object.value("values");
  const QJsonValue keys = object.value("keys");
  if (!(values.isArray() || values.isUndefined()) || !(keys.isArray() || keys.isUndefined())) {
    *why = "\"values\" and \"keys\" must be lists";
    return false;
  }
  for (const QJsonValue& json : values.toArray()) {
    RegValue value;
    if (!ReadValue(json, &value, why)) {
      return false;
    }
    if (FindValue(*node, value.strName) >= 0) {
      *why = QStringLiteral("the value \"%1\" appears twice").arg(value.strName);
      return false;
    }
    node->values.append(value);
  }
  for (const QJsonValue& json : keys.toArray()) {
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
    node->subKeys.push_back(KeyNode{name, {}, {}});
    if (!ReadNode(child, &node->subKeys.back(), why)) {
      return false;
    }
  }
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
    out->append(indent + "  {\"name\": " + Quoted(value.strName) + ", \"type\": \"" +
                (isString ? kTypeString : kTypeDword) + "\", \"data\": " +
                (isString ? Quoted(value.strData) : QByteArray::number(value.nData)) + "}");
  }
  out->append(node.values.isEmpty() ? "],\n" : "\n" + indent + "],\n");
  out->append(indent + "\"keys\": [");
  for (size_t i = 0; i < node.subKeys.size(); ++i) {
    const KeyNode& child = node.subKeys[i];
    out->append(i == 0 ? "\n" : ",\n");
    out->append(indent + "  {\n" + indent + "    \"name\": " + Quoted(child.strName) + ",\n");
    WriteNodeMembers(child, indent + "    ", out);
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
  const QByteArray bytes = file.readAll();
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
  QString why;
  if (document.isNull()) {
    why = QStringLiteral("%1 at byte %2").arg(parseError.errorString()).arg(parseError.offset);
  } else if (!document.isObject() || document.object().value("format") != QLatin1String(kFormat) ||
             document.object().value("version") != kVersion) {
    why = "not a registry store of a known version";
  } else if (document.object().value("root") != RootName(root)) {
    why = QStringLiteral("it does not hold %1").arg(RootName(root));
  } else if (ReadNode(document.object(), tree, &why)) {
    return {};
  }
  *tree = KeyNode{};
  return Failure(RegStatus::Damaged,
                 QStringLiteral("the registry file %1 is damaged (%2); it is left as it is").arg(path, why));
}

bool WriteAll(int fd, const QByteArray& bytes) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += written;
  }
  return true;
}

// Writes the tree to a temporary file beside PATH, flushes it to disk and renames it
// over PATH, so that readers see either the old or the new store, never a part.
RegResult SaveStore(const QString& path, RegRoot root, const KeyNode& tree) {
  const QByteArray bytes = WriteStore(root, tree);

  const QByteArray target = QFile::encodeName(path);
  const QByteArray temporary = target + ".tmp";
  const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    return Failure(RegStatus::IoError,
                   QStringLiteral("cannot write the registry file %1: %2").arg(path, ErrnoText(errno)));
  }
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const int error = errno;
  ::close(fd);
  if (!written || ::rename(temporary.constData(), target.constData()) != 0) {
    const int failure = written ? errno : error;
    ::unlink(temporary.constData());
    return Failure(RegStatus::IoError,
                   QStringLiteral("cannot write the registry file %1: %2").arg(path, ErrnoText(failure)));
  }
  // The rename itself reaches the disk with the folder.
  const int folder =
      ::open(QFile::encodeName(QFileInfo(path).path()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return {};
}

// An exclusive flock on the lock file of one store, held while it lives.
class StoreLock {
 public:
  explicit StoreLock(const QString& path) : m_strPath(path) {
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (m_fd < 0) {
      m_error = errno;
      return;
    }
    while (::flock(m_fd, LOCK_EX) != 0) {
      if (errno != EINTR) {
        m_error = errno;
        ::close(m_fd);
        m_fd = -1;
        return;
      }
    }
  }
  ~StoreLock() {
    if (m_fd >= 0) {
      ::close(m_fd);
    }
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Locked() const { return m_fd >= 0; }
  QString ErrorText() const {
    return QStringLiteral("cannot lock %1: %2").arg(m_strPath, ErrnoText(m_error));
  }

 private:
  QString m_strPath;
  int m_fd = -1;
  int m_error = 0;
};

}  // namespace

RegistryStore::RegistryStore() : RegistryStore(RegistryFolder()) {}

RegistryStore::RegistryStore(const QString& folder)
    : m_strFolder(folder.endsWith('/') ? folder : folder + '/') {}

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

QString RegistryStore::StoreFile(RegRoot root) const { return m_strFolder + RootName(root) + ".json"; }

namespace {

// The reading half shared by the const operations: the tree and the key's segments.
struct ReadContext {
  KeyNode tree;
  QStringList segments;
  RegResult result;
};

ReadContext ReadKey(const QString& file, RegRoot root, const QString& keyPath) {
  ReadContext context;
  if (!SplitKeyPath(keyPath, &context.segments)) {
    context.result = Failure(RegStatus::InvalidArgument, "the key path is not valid text");
    return context;
  }
  context.result = LoadStore(file, root, &context.tree);
  return context;
}

RegResult KeyMissing(RegRoot root, const QStringList& segments) {
  return Failure(RegStatus::NotFound,
                 QStringLiteral("the key %1 does not exist").arg(DisplayKey(root, segments)));
}

RegResult ValueMissing(RegRoot root, const QStringList& segments, const QString& name) {
  const QString what =
      name.isEmpty() ? QStringLiteral("default value") : QStringLiteral("value \"%1\"").arg(name);
  return Failure(RegStatus::NotFound,
                 QStringLiteral("the key %1 has no %2").arg(DisplayKey(root, segments), what));
}

using Change = std::function<RegResult(KeyNode* tree, const QStringList& segments, bool* changed)>;

// Read-modify-write of one store under its lock. Nothing is written when CHANGE fails
// or changes nothing, or when the store on disk is damaged.
RegResult Modify(const QString& folder, const QString& file, RegRoot root, const QString& keyPath,
                 const Change& change) {
  QStringList segments;
  if (!SplitKeyPath(keyPath, &segments)) {
    return Failure(RegStatus::InvalidArgument, "the key path is not valid text");
  }
  if (!QDir().mkpath(folder)) {
    return Failure(RegStatus::IoError, QStringLiteral("cannot create the registry folder %1").arg(folder));
  }
  const StoreLock lock(folder + RootName(root) + ".lock");
  if (!lock.Locked()) {
    return Failure(RegStatus::IoError, lock.ErrorText());
  }
  KeyNode tree;
  const RegResult loaded = LoadStore(file, root, &tree);
  if (!loaded.Ok()) {
    return loaded;
  }
  bool changed = false;
  const RegResult result = change(&tree, segments, &changed);
  if (!result.Ok() || !changed) {
    return result;
  }
  return SaveStore(file, root, tree);
}

RegResult SetValue(const QString& folder, const QString& file, RegRoot root, const QString& keyPath,
                   const RegValue& value) {
  if (!value.strName.isValidUtf16() || !value.strData.isValidUtf16()) {
    return Failure(RegStatus::InvalidArgument, "the value's name or data is not valid text");
  }
  return Modify(folder, file, root, keyPath, [&](KeyNode* tree, const QStringList& segments, bool* changed) {
    KeyNode* key = CreatePath(tree, segments, changed);
    const qsizetype index = FindValue(*key, value.strName);
    if (index < 0) {
      key->values.append(value);
      *changed = true;
      return RegResult{};
    }
    RegValue& existing = key->values[index];
    if (existing.type != value.type || existing.strData != value.strData || existing.nData != value.nData) {
      existing.type = value.type;
      existing.strData = value.strData;
      existing.nData = value.nData;
      *changed = true;
    }
    return RegResult{};
  });
}

}  // namespace

RegResult RegistryStore::KeyExists(RegRoot root, const QString& keyPath) const {
  ReadContext context = ReadKey(StoreFile(root), root, keyPath);
  if (!context.result.Ok()) {
    return context.result;
  }
  return FindKey(&context.tree, context.segments) != nullptr ? RegResult{}
                                                             : KeyMissing(root, context.segments);
}

RegResult RegistryStore::CreateKey(RegRoot root, const QString& keyPath) {
  return Modify(m_strFolder, StoreFile(root), root, keyPath,
                [](KeyNode* tree, const QStringList& segments, bool* changed) {
                  CreatePath(tree, segments, changed);
                  return RegResult{};
                });
}

RegResult RegistryStore::QueryValue(RegRoot root, const QString& keyPath, const QString& name,
                                    RegValue* value) const {
  ReadContext context = ReadKey(StoreFile(root), root, keyPath);
  if (!context.result.Ok()) {
    return context.result;
  }
  const KeyNode* key = FindKey(&context.tree, context.segments);
  if (key == nullptr) {
    return KeyMissing(root, context.segments);
  }
  const qsizetype index = FindValue(*key, name);
  if (index < 0) {
    return ValueMissing(root, context.segments, name);
  }
  if (value != nullptr) {
    *value = key->values[index];
  }
  return {};
}

RegResult RegistryStore::ListValues(RegRoot root, const QString& keyPath, QList<RegValue>* values) const {
  ReadContext context = ReadKey(StoreFile(root), root, keyPath);
  if (!context.result.Ok()) {
    return context.result;
  }
  const KeyNode* key = FindKey(&context.tree, context.segments);
  if (key == nullptr) {
    return KeyMissing(root, context.segments);
  }
  if (values != nullptr) {
    *values = key->values;
  }
  return {};
}

RegResult RegistryStore::ListSubKeys(RegRoot root, const QString& keyPath, QStringList* names) const {
  ReadContext context = ReadKey(StoreFile(root), root, keyPath);
  if (!context.result.Ok()) {
    return context.result;
  }
  const KeyNode* key = FindKey(&context.tree, context.segments);
  if (key == nullptr) {
    return KeyMissing(root, context.segments);
  }
  if (names != nullptr) {
    names->clear();
    for (const KeyNode& child : key->subKeys) {
      names->append(child.strName);
    }
  }
  return {};
}

RegResult RegistryStore::SetString(RegRoot root, const QString& keyPath, const QString& name,
                                   const QString& data) {
  RegValue value;
  value.strName = name;
  value.type = RegValue::Type::String;
  value.strData = data;
  return SetValue(m_strFolder, StoreFile(root), root, keyPath, value);
}

RegResult RegistryStore::SetDword(RegRoot root, const QString& keyPath, const QString& name, quint32 data) {
  RegValue value;
  value.strName = name;
  value.type = RegValue::Type::Dword;
  value.nData = data;
  return SetValue(m_strFolder, StoreFile(root), root, keyPath, value);
}

RegResult RegistryStore::DeleteValue(RegRoot root, const QString& keyPath, const QString& name) {
  return Modify(m_strFolder, StoreFile(root), root, keyPath,
                [&](KeyNode* tree, const QStringList& segments, bool* changed) {
                  KeyNode* key = FindKey(tree, segments);
                  if (key == nullptr) {
                    return KeyMissing(root, segments);
                  }
                  const qsizetype index = FindValue(*key, name);
                  if (index < 0) {
                    return ValueMissing(root, segments, name);
                  }
                  key->values.removeAt(index);
                  *changed = true;
                  return RegResult{};
                });
}

RegResult RegistryStore::DeleteTree(RegRoot root, const QString& keyPath) {
  return Modify(m_strFolder, StoreFile(root), root, keyPath,
                [&](KeyNode* tree, const QStringList& segments, bool* changed) {
                  if (segments.isEmpty()) {
                    return Failure(RegStatus::InvalidArgument,
                                   QStringLiteral("%1 itself cannot be deleted").arg(RootName(root)));
                  }
                  KeyNode* parent = FindKey(tree, segments.mid(0, segments.size() - 1));
                  KeyNode* key = parent != nullptr ? FindChild(parent, segments.last()) : nullptr;
                  if (key == nullptr) {
                    return KeyMissing(root, segments);
                  }
                  parent->subKeys.erase(parent->subKeys.begin() + (key - parent->subKeys.data()));
                  *changed = true;
                  return RegResult{};
                });
}

}  // namespace platform
