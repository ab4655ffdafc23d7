// tarvik-skin-gen: writes the default skin of the suite into a folder, and renders
// review sheets of it.
#include "skin-data/ContactSheet.h"
#include "skin-data/SkinGenerator.h"

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

void PrintError(const QString& text) { QTextStream(stderr) << "tarvik-skin-gen: " << text << Qt::endl; }

// Exit code 2 marks a command-line mistake, apart from the 1 that main returns when generation or
// the preview fails.
int Usage() {
  PrintError(
      "usage: tarvik-skin-gen --out DIR --texts FILE [--version TEXT] [--site URL]\n"
      "         [--font NAME=FILE]... [--licence NAME=FILE]... [--preview PREFIX [--language N]]");
  return 2;
}

// "NAME=VALUE" into the map; false when there is no "=".
bool AddPair(const QString& text, QMap<QString, QString>* map) {
  const int equals = text.indexOf('=');
  // Index 0 is refused as well, so "=file" with an empty NAME fails like a text without any "=".
  // Only the first "=" splits, so "A=b=c" maps A to "b=c".
  if (equals <= 0) {
    return false;
  }
  map->insert(text.left(equals), text.mid(equals + 1));
  return true;
}

// A missing trailing slash is added first, so "S" and "S/" both give "S/DeviceInfoList.csv", and
// likewise for the other five files.
skindata::SkinLinks LinksOf(QString site) {
  if (!site.endsWith('/')) {
    site += '/';
  }
  return {site + "DeviceInfoList.csv", site + "DownloadInfo.csv", site + "store.html",
          site + "update.html",        site + "register.html",    site + "index.html"};
}

}  // namespace

int main(int argc, char** argv) {
  // Pictures and fonts need a GUI application, but never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QGuiApplication app(argc, argv);
  skindata::GeneratorOptions options;
  options.version = QStringLiteral("1.0");
  options.links = LinksOf(QStringLiteral("http://127.0.0.1:8765/"));
  QString preview;
  int previewLanguage = 0;
  const QStringList args = app.arguments().mid(1);
  // Each option takes the next word as its value. A trailing option without one, or any unknown
  // option, ends with usage. A repeated option replaces its earlier value, except --font and
  // --licence, which add one map entry per use.
  for (int n = 0; n < args.size(); ++n) {
    const QString& arg = args[n];
    if (n + 1 >= args.size()) {
      return Usage();
    }
    const QString value = args[++n];
    if (arg == "--out") {
      options.outDir = value;
    } else if (arg == "--texts") {
      options.texts = value;
    } else if (arg == "--version") {
      options.version = value;
    } else if (arg == "--site") {
      options.links = LinksOf(value);
    } else if (arg == "--font") {
      if (!AddPair(value, &options.fonts)) return Usage();
    } else if (arg == "--licence") {
      if (!AddPair(value, &options.licences)) return Usage();
    } else if (arg == "--preview") {
      preview = value;
    } else if (arg == "--language") {
      previewLanguage = value.toInt();
    } else {
      return Usage();
    }
  }
  if (options.outDir.isEmpty() || options.texts.isEmpty()) {
    return Usage();
  }
  QString error;
  skindata::SkinGenerator generator;
  // The preview is drawn only after Run succeeds, from the texts, faces and file list the
  // generator has just produced, so the two steps must stay in this order.
  if (!generator.Run(options, &error)) {
    PrintError(error);
    return 1;
  }
  if (!preview.isEmpty()) {
    skindata::ContactSheet sheet(options.outDir, generator.Texts(), generator.Faces());
    if (!sheet.Write(preview, generator.Files(), previewLanguage, &error)) {
      PrintError(error);
      return 1;
    }
  }
  return 0;
}
