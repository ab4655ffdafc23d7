#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <vector>

// The per-machine and per-user registry: keys addressed by backslash paths below a
// root, each holding named string and 32-bit values. Key and value names are
// compared without regard to case and keep the case they were created with.
//
// Each root is one file in the registry folder. Every operation reads the file anew,
// so a write by another process is seen at once; a caller that walks many keys reads
// them with one ReadTree, and one that writes many values applies them as one
// RegBatch. Writes take the store's lock (a private lock file beside it, see LockFile.h),
// read the store, change it, write a temporary file beside it, flush it and rename it
// over the old one: a crash never leaves a half-written store, readers need no lock, and
// concurrent writers in different processes never lose each other's values. A writer
// that cannot get the lock within LockWaitMs() fails with IoError and a message saying
// the store is locked by another process. A store file that cannot be parsed is
// reported as Damaged (with the file's path) and is never overwritten.
namespace platform {

enum class RegRoot { LocalMachine, CurrentUser };

enum class RegStatus { Ok, NotFound, Damaged, IoError, InvalidArgument };

struct RegValue {
  enum class Type { String, Dword };
  QString name;
  Type type = Type::String;
  QString stringData;     // when type is String
  quint32 dwordData = 0;  // when type is Dword
};

struct RegResult {
  RegStatus status = RegStatus::Ok;
  QString message;  // names the store file for Damaged and IoError
  bool Ok() const { return status == RegStatus::Ok; }
};

// A key with everything below it, as one read of the store saw it.
struct RegKeyTree {
  QString name;                     // the key's name as created; empty for a root
  QList<RegValue> values;           // in the order they were first set
  std::vector<RegKeyTree> subKeys;  // in the order they were created
};

// Changes to one root of the store that take effect together: all of them or none.
// Operations run in the order they were added, each as its single call would.
class RegBatch {
 public:
  struct Operation {
    enum class Kind { SetValue, CreateKey, DeleteValue, DeleteTree };
    Kind kind = Kind::SetValue;
    QString keyPath;
    RegValue value;  // only the name for DeleteValue
  };

  void SetString(const QString& keyPath, const QString& name, const QString& data);
  void SetDword(const QString& keyPath, const QString& name, quint32 data);
  void CreateKey(const QString& keyPath);
  void DeleteValue(const QString& keyPath, const QString& name);
  void DeleteTree(const QString& keyPath);

  const QList<Operation>& Operations() const { return m_operations; }
  bool IsEmpty() const { return m_operations.isEmpty(); }

 private:
  QList<Operation> m_operations;
};

class RegistryStore {
 public:
  // Keys lie at most this many levels below their root, as on the platform whose
  // registry this stands in for; deeper paths are refused as InvalidArgument.
  static constexpr int kMaxKeyDepth = 512;

  // A store in the registry folder of the platform (see KnownFolders.h).
  RegistryStore();
  // A store whose files live in FOLDER (tests).
  explicit RegistryStore(const QString& folder);

  // "HKEY_LOCAL_MACHINE" / "HKLM" and "HKEY_CURRENT_USER" / "HKCU", any case.
  static bool ParseRoot(const QString& text, RegRoot* root);
  // Splits "HKEY_LOCAL_MACHINE\SOFTWARE\X" into its root and key path.
  static bool ParseFullKey(const QString& text, RegRoot* root, QString* keyPath);
  // NAME in the form in which two key or value names that the store takes for the
  // same name are equal (for hashing names the way the store compares them).
  static QString FoldedName(const QString& name);
  // The file that holds ROOT.
  QString StoreFile(RegRoot root) const;

  RegResult KeyExists(RegRoot root, const QString& keyPath) const;
  // Creates the key and its missing parents; Ok when it exists already.
  RegResult CreateKey(RegRoot root, const QString& keyPath);
  RegResult QueryValue(RegRoot root, const QString& keyPath, const QString& name, RegValue* value) const;
  // The values of a key in the order they were first set.
  RegResult ListValues(RegRoot root, const QString& keyPath, QList<RegValue>* values) const;
  RegResult ListSubKeys(RegRoot root, const QString& keyPath, QStringList* names) const;
  // The key with all its values and sub-keys, from one read of the store.
  RegResult ReadTree(RegRoot root, const QString& keyPath, RegKeyTree* tree) const;
  // Creates the key when missing.
  RegResult SetString(RegRoot root, const QString& keyPath, const QString& name, const QString& data);
  RegResult SetDword(RegRoot root, const QString& keyPath, const QString& name, quint32 data);
  RegResult DeleteValue(RegRoot root, const QString& keyPath, const QString& name);
  // Deletes the key with all its sub-keys and values.
  RegResult DeleteTree(RegRoot root, const QString& keyPath);
  // Every operation of BATCH under one lock and one rewrite of the store. When one
  // fails, its result is returned and the store is left as it was.
  RegResult Apply(RegRoot root, const RegBatch& batch);

 private:
  QString m_folder;
};

}  // namespace platform
