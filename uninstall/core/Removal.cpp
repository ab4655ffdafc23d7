#include "uninstall/core/Removal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <functional>
#include <optional>
#include <utility>

#include "common/DataFolderPath.h"
#include "common/ProductNames.h"
#include "common/ProductWindows.h"
#include "common/SetupLog.h"
#include "common/UninstallList.h"
#include "common/platform/ConfinedTree.h"
#include "common/platform/FolderTree.h"
#include "common/platform/KnownFolders.h"
#include "common/platform/RegistryStore.h"
#include "common/platform/Shortcut.h"
#include "uninstall/core/UserMachineFolders.h"

namespace {

using platform::ConfinedKind;
using platform::ConfinedRemoval;
using platform::RegRoot;

// A file that another program still holds may let go a moment later.
constexpr unsigned long kRetryMs = 50;

enum class Outcome { Removed, Missing, Failed, Skipped };

bool IsThere(const QFileInfo& info) { return info.exists() || info.isSymLink(); }

// The parts of the absolute PATH, without empty and "." parts; nothing when PATH is
// relative or has a ".." part.
std::optional<QStringList> PathParts(const QString& path) {
  if (!path.startsWith('/')) {
    return std::nullopt;
  }
  QStringList parts;
  for (const QString& part : path.split('/', Qt::SkipEmptyParts)) {
    if (part == QLatin1String("..")) {
      return std::nullopt;
    }
    if (part != QLatin1String(".")) {
      parts.append(part);
    }
  }
  return parts;
}

QString FolderOf(const QStringList& parts) { return '/' + parts.join('/'); }

// The entries of LIST that are not empty, each once, in their first order.
QStringList Distinct(const QStringList& list) {
  QStringList distinct;
  QSet<QString> seen;
  for (const QString& entry : list) {
    if (!entry.isEmpty() && !seen.contains(entry)) {
      seen.insert(entry);
      distinct.append(entry);
    }
  }
  return distinct;
}

// Where a recorded entry is removed: the entry NAME in the folder LEVELS below ROOT,
// every level opened without following a link.
struct Place {
  QString root;
  QStringList levels;
  QString name;
};

// One removal through platform::RemoveConfined, tried a second time when it failed
// for a reason that may pass (a file in use). A link on the way is a refusal.
Outcome RemoveAt(const Place& place, ConfinedKind kind) {
  ConfinedRemoval removal = platform::RemoveConfined(place.root, place.levels, place.name, kind);
  if (removal == ConfinedRemoval::Failed) {
    QThread::msleep(kRetryMs);
    removal = platform::RemoveConfined(place.root, place.levels, place.name, kind);
  }
  switch (removal) {
    case ConfinedRemoval::Removed:
      return Outcome::Removed;
    case ConfinedRemoval::Missing:
      return Outcome::Missing;
    case ConfinedRemoval::MeetsLink:
    case ConfinedRemoval::Refused:
      return Outcome::Skipped;
    case ConfinedRemoval::Kept:
    case ConfinedRemoval::Failed:
      break;
  }
  // A folder in a file's place, or a folder that still holds something, is not what
  // was recorded (or holds what the user added) and stays.
  return Outcome::Failed;
}

using Placed = QList<std::pair<QString, Place>>;

// Two passes: the second catches what was still in use during the first; only what
// stayed is tried again. REPORT hears every outcome but a failure; what failed in both
// passes is returned.
Placed RemoveInTwoPasses(Placed placed, ConfinedKind kind,
                         const std::function<void(const QString& path, Outcome outcome)>& report) {
  for (int pass = 0; pass < 2; ++pass) {
    Placed stayed;
    for (const auto& [path, place] : std::as_const(placed)) {
      const Outcome outcome = RemoveAt(place, kind);
      if (outcome == Outcome::Failed) {
        stayed.append({path, place});
      } else {
        report(path, outcome);
      }
    }
    placed = stayed;
  }
  return placed;
}

// Removes FOLDER and then each parent while it is empty. With a BASE (ending in "/")
// the chain is RELATIVE below it and never leaves it, each level reached from BASE
// without following a link; without one, RELATIVE must be absolute. The chain ends at
// the first folder that stays, at a link, and before any of the platform's own folders
// (the program files folder, the home, ...).
void RemoveEmptyChain(const QString& base, const QString& relative) {
  if (!base.isEmpty()) {
    const QString folder = platform::ConfinedPath(base, relative);
    if (folder.isEmpty()) {
      return;
    }
    QStringList levels = folder.mid(base.size()).split('/', Qt::SkipEmptyParts);
    while (!levels.isEmpty() && !platform::IsProtectedFolder(base + levels.join('/'))) {
      if (QFileInfo(base + levels.join('/')).isSymLink()) {
        return;
      }
      const QString name = levels.takeLast();
      const ConfinedRemoval removal = platform::RemoveConfined(base, levels, name, ConfinedKind::Folder);
      if (removal != ConfinedRemoval::Removed && removal != ConfinedRemoval::Missing) {
        return;
      }
    }
    return;
  }
  QString folder = platform::NativePath(relative);
  if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
    return;
  }
  folder = QDir::cleanPath(folder);
  while (folder.size() > 1 && !platform::IsProtectedFolder(folder)) {
    const QFileInfo info(folder);
    if (info.isSymLink()) {
      return;
    }
    if (info.exists() && !QDir().rmdir(folder)) {
      return;
    }
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash <= 0) {
      return;
    }
    folder.truncate(slash);
  }
}

std::optional<QString> StringValue(const platform::RegistryStore& store, const QString& key,
                                   const QString& name) {
  platform::RegValue value;
  if (!store.QueryValue(RegRoot::LocalMachine, key, name, &value).Ok() ||
      value.type != platform::RegValue::Type::String) {
    return std::nullopt;
  }
  return value.stringData;
}

bool SameFolder(const QString& a, const QString& b) {
  const QString resolvedA = QFileInfo(a).canonicalFilePath();
  return !resolvedA.isEmpty() && resolvedA == QFileInfo(b).canonicalFilePath();
}

}  // namespace

// Where the recorded entries may be removed: inside the install location, and the
// three shortcut files the installer writes.
class Removal::Confinement {
 public:
  // LOCATION is the install location as the product's key records it; one that is not
  // absolute, has a ".." part or is the file-system root confines nothing.
  explicit Confinement(const std::optional<QString>& location) {
    if (location) {
      if (const std::optional<QStringList> parts = PathParts(platform::NativePath(*location));
          parts && !parts->isEmpty()) {
        m_location = *parts;
        m_locationUsable = true;
      }
    }
    const QStringList startMenu = QString::fromLatin1(kStartMenuFolder).split('/', Qt::SkipEmptyParts);
    const QString programShortcut = platform::ShortcutFile(QLatin1String(kProgramShortcut));
    const QString uninstallShortcut = platform::ShortcutFile(QLatin1String(kUninstallShortcut));
    AddShortcut(platform::CommonProgramsFolder(), startMenu, programShortcut);
    AddShortcut(platform::CommonProgramsFolder(), startMenu, uninstallShortcut);
    AddShortcut(platform::CommonDesktopFolder(), {}, programShortcut);
  }

  bool HasLocation() const { return m_locationUsable; }
  QString Location() const { return FolderOf(m_location); }

  // Where the recorded ENTRY is removed, or nothing when it is to be skipped. Only a
  // file can be one of the shortcuts.
  std::optional<Place> Locate(const QString& entry, bool file) const {
    const std::optional<QStringList> parts = PathParts(entry);
    if (!parts || parts->isEmpty()) {
      return std::nullopt;
    }
    if (file) {
      for (const auto& [whole, place] : m_shortcuts) {
        if (*parts == whole) {
          return place;
        }
      }
    }
    if (!m_locationUsable || parts->size() <= m_location.size() ||
        parts->mid(0, m_location.size()) != m_location) {
      return std::nullopt;
    }
    // From the location's parent, taken as it stands, the location's own name is the
    // first level: a link there stops the removal like a link further down.
    Place place;
    place.root = FolderOf(m_location.mid(0, m_location.size() - 1));
    place.levels = parts->mid(m_location.size() - 1, parts->size() - m_location.size());
    place.name = parts->last();
    return place;
  }

 private:
  void AddShortcut(const QString& folder, const QStringList& levels, const QString& name) {
    const std::optional<QStringList> root = PathParts(folder);
    if (root) {
      m_shortcuts.append({*root + levels + QStringList{name}, Place{folder, levels, name}});
    }
  }

  QStringList m_location;
  bool m_locationUsable = false;
  QList<std::pair<QStringList, Place>> m_shortcuts;
};

QString UninstallListPathFor(const QString& uninstallerPath) {
  const QFileInfo program(uninstallerPath);
  return program.absolutePath() + '/' + program.completeBaseName() + QStringLiteral(".dat");
}

Removal::Removal(RemovalSettings settings, platform::RegistryStore& store)
    : m_settings(std::move(settings)), m_store(store) {}

RemovalResult Removal::Run() {
  RemovalResult result;
  const QString key = QLatin1String(kProductUninstallKey);
  // A store that cannot be read stops the removal before anything is deleted. A
  // missing key is no reason to stop (a second run, or one after a run that was cut
  // short) and is not created just to be deleted again.
  const platform::RegResult opened = m_store.KeyExists(RegRoot::LocalMachine, key);
  if (!opened.Ok() && opened.status != platform::RegStatus::NotFound) {
    if (m_settings.debug) {
      WriteSetupLog("Not removed:the registry cannot be read: %s", qUtf8Printable(opened.message));
    }
    return result;
  }
  result.ran = true;

  CloseProductWindows(m_settings.closeWaitMs);

  const UninstallList::Records records =
      UninstallList::Read(UninstallListPathFor(m_settings.uninstallerPath));
  const Confinement confinement(StringValue(m_store, key, QStringLiteral("InstallLocation")));
  const QStringList skippedFiles = RemoveFiles(records.files, confinement, &result);

  if (const std::optional<QString> startMenu =
          StringValue(m_store, key, QStringLiteral("StartMenu Folder"))) {
    RemoveEmptyChain(platform::CommonProgramsFolder(), *startMenu);
  }
  if (const QString dataFolder = DataFolderPath(); !dataFolder.isEmpty()) {
    platform::DeleteFolderTree(dataFolder);
  }
  RemoveFolders(records.folders, confinement, &result);
  if (confinement.HasLocation()) {
    RemoveEmptyChain(QString(), confinement.Location());
  }

  // A skipped file of the product's places (reached through a link, say) counts as left
  // while it is there once the folders are gone (a link on its way that was a recorded
  // folder has gone as a link by now). One outside them was never the product's: it is
  // skipped and logged, and does not keep the uninstaller waiting for a second run that
  // could never remove it either.
  for (const QString& path : skippedFiles) {
    if (confinement.Locate(path, true) && IsThere(QFileInfo(path))) {
      result.remainingFiles.append(path);
    }
  }
  if (m_settings.debug) {
    for (const QString& path : std::as_const(result.remainingFiles)) {
      WriteSetupLog("Left:%s", qUtf8Printable(path));
    }
  }

  // The key names the install location that a second run needs to finish.
  if (result.remainingFiles.isEmpty()) {
    m_store.DeleteTree(RegRoot::LocalMachine, key);
  }
  if (m_store.KeyExists(RegRoot::LocalMachine, QLatin1String(kRunKey)).Ok()) {
    m_store.DeleteValue(RegRoot::LocalMachine, QLatin1String(kRunKey), QLatin1String(kRunValueName));
  }
  RemoveItself(&result);
  if (result.removedItself) {
    RemoveEmptyUserMachineFolders(UserMachineFoldersBase(), m_store);
  }
  return result;
}

void Removal::Skip(const QString& path, RemovalResult* result) {
  result->skipped.append(path);
  if (m_settings.debug) {
    WriteSetupLog("Skipped:%s", qUtf8Printable(path));
  }
}

// Two passes: the second catches files that were still in use during the first. A
// file that went in the first pass is not there for the second, so only the ones that
// stayed are tried again. A file recorded twice (a language file that replaced a common
// one) is tried once. Returns the skipped files.
QStringList Removal::RemoveFiles(const QStringList& files, const Confinement& confinement,
                                 RemovalResult* result) {
  QStringList skipped;
  Placed left;
  for (const QString& path : Distinct(files)) {
    if (const std::optional<Place> place = confinement.Locate(path, true)) {
      left.append({path, *place});
    } else {
      Skip(path, result);
      skipped.append(path);
    }
  }
  const Placed stayed =
      RemoveInTwoPasses(left, ConfinedKind::File, [&](const QString& path, Outcome outcome) {
        if (outcome == Outcome::Removed) {
          ++result->filesRemoved;
          if (m_removed) {
            m_removed(path);
          }
        } else if (outcome == Outcome::Skipped) {
          Skip(path, result);
          skipped.append(path);
        }
      });
  for (const auto& [path, place] : stayed) {
    result->remainingFiles.append(path);
  }
  return skipped;
}

// Deepest first: the folders were recorded as they were created, parents first. A
// folder that still holds something (the user's own files) stays without a word.
void Removal::RemoveFolders(const QStringList& folders, const Confinement& confinement,
                            RemovalResult* result) {
  const QStringList distinct = Distinct(folders);
  Placed places;
  for (auto it = distinct.crbegin(); it != distinct.crend(); ++it) {
    if (const std::optional<Place> place = confinement.Locate(*it, false)) {
      places.append({*it, *place});
    } else {
      Skip(*it, result);
    }
  }
  RemoveInTwoPasses(places, ConfinedKind::Folder, [&](const QString& path, Outcome outcome) {
    if (outcome == Outcome::Removed && m_removed) {
      m_removed(path);
    } else if (outcome == Outcome::Skipped) {
      Skip(path, result);
    }
  });
}

// The uninstaller and its list go last, and only from the system folder (never from
// an installer package it was started from) and only when nothing recorded is left,
// so that a run that could not finish can be repeated.
void Removal::RemoveItself(RemovalResult* result) {
  const QString uninstaller = m_settings.uninstallerPath;
  if (!result->remainingFiles.isEmpty() || uninstaller.isEmpty() ||
      !SameFolder(QFileInfo(uninstaller).absolutePath(), platform::SystemFolder())) {
    return;
  }
  const QString list = UninstallListPathFor(uninstaller);
  QFile::remove(list);
  QFile::remove(uninstaller);
  result->removedItself = !IsThere(QFileInfo(list)) && !IsThere(QFileInfo(uninstaller));
}
