// The widget gallery: real skinned windows of the default skin in chosen states.
//
//   tarvik-gallery SCENE [LANGUAGE-WORD]
//
// The skin comes from the program folder in TARVIK_PROGRAM_FOLDER (the build's
// program-folder); the resolution folder follows the screen width as in the programs.
// When TARVIK_GALLERY_READY_FILE names a file, it is written once the scene is on
// screen; the gallery stays open until it is closed or ended.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>

#include <cstdio>

#include "app/core/StartupOptions.h"
#include "skin/SkinFolders.h"
#include "skin/SkinSet.h"
#include "skin/widgets/SkinFonts.h"
#include "tools/gallery/GalleryScenes.h"

namespace {

void WriteReadyFile() {
  const QString path = qEnvironmentVariable("TARVIK_GALLERY_READY_FILE");
  if (path.isEmpty()) {
    return;
  }
  QFile file(path);
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write("ready\n");
  }
}

int Usage() {
  std::fprintf(stderr, "usage: tarvik-gallery SCENE [LANGUAGE-WORD]\nscenes: %s\n",
               qPrintable(GallerySceneNames().join(QLatin1Char(' '))));
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.isEmpty()) {
    return Usage();
  }
  const QString programFolder = qEnvironmentVariable("TARVIK_PROGRAM_FOLDER");
  if (programFolder.isEmpty() || !QDir(programFolder).exists()) {
    std::fprintf(stderr, "tarvik-gallery: TARVIK_PROGRAM_FOLDER must name the program folder\n");
    return 2;
  }
  const StartupOptions options = ParseCommandLine(args.mid(1));
  const int language = options.language == kNoLanguage ? 0 : options.language;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QString resolution = ResolutionFolder(screen != nullptr ? screen->geometry().width() : 0);

  CurrentSkinSet().Load(QDir(programFolder).absolutePath() + u'/', LanguageFolder(language), resolution);
  AddSkinFonts();
  if (!ShowGalleryScene(args.first(), resolution, WriteReadyFile)) {
    return Usage();
  }
  return app.exec();
}
