// Reads one large generated skin-like document (deep nested sections, wide
// sections, attributes, entity references, CDATA, comments and non-ASCII text)
// with our reader (ReadTextFile + ParseText: the file's bytes plus element table)
// and with libxml2, from the same file on disk, and prints the throughputs and
// their ratios. libxml2's stream reader (xmlTextReader, every node visited, nothing
// kept) is the yardstick; its DOM reader (xmlReadFile) is shown beside it. Lookups with SkinText are
// timed on the parsed document.
//
// Each reader runs in a fresh process of this program (started with --phase), so
// that the peak resident memory reported for it (ru_maxrss from wait4) is its own;
// a baseline process that reads nothing shows what the program itself takes.
// Times are the best and the median of several runs in that process; the file is
// read once beforehand, so every run reads it from the page cache. Because a reader
// that keeps its memory across runs gains from the rounds, each reader is also run
// once in each of several fresh processes: the whole-process wall time (start to exit,
// program start included) and the first run's own time are printed next to the median.
//
// usage: xml_bench [--mb N] [--runs N] [--keep FILE]
#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlreader.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/support/MachineLoad.h"
#include "bench/support/ProcessTiming.h"
#include "skin/SkinLookup.h"
#include "xml/XmlTree.h"

// Counts heap allocations, to show what a lookup allocates: glibc lets a program
// put its own malloc in front of the C library's. AddressSanitizer has its own
// malloc, so there the count is not taken.
static quint64 g_allocations = 0;
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kCountsAllocations = false;
#else
constexpr bool kCountsAllocations = true;
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
  ++g_allocations;
  return __libc_malloc(size);
}
#endif

namespace {

constexpr int kDepth = 24;           // nested sections of the same name
constexpr int kEntriesPerLevel = 6;  // entries at each level of a section

// A small deterministic generator.
class Lcg {
 public:
  quint32 Next(quint32 bound) {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    return quint32((m_state >> 33) % bound);
  }

 private:
  quint64 m_state = 0x5EED;
};

const char* const kTexts[] = {
    "Install &amp; start the device software",
    "Caf\xC3\xA9 &lt;b&gt;r\xC3\xA9glages&lt;/b&gt; &#x263A; &hellip;",
    "\xE8\xA8\xAD\xE5\xAE\x9A\xE3\x82\x92\xE4\xBF\x9D\xE5\xAD\x98\xE3\x81\x97\xE3\x81\xBE\xE3\x81\x99",
    "\xD0\x9E\xD0\xB1\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB8\xD1\x82\xD1\x8C &quot;\xD0\x9F\xD0\x9E&quot;",
    "Firmware update\\r\\nDo not unplug the device &#8212; it takes a minute",
};

void AppendSection(std::string& out, int section, int depth, Lcg& random) {
  const std::string name = "SECTION_" + std::to_string(section);
  out += "<" + name + " LEVEL=\"" + std::to_string(depth) + "\">\n";
  for (int e = 0; e < kEntriesPerLevel; ++e) {
    const std::string key = std::to_string(depth) + "_" + std::to_string(e);
    switch (e % 3) {
      case 0:
        out += "  <BUTTON_" + key + " FONT=\"Heroic Condensed\" SIZE='" +
               std::to_string(10 + random.Next(20)) + "' WEIGHT=\"700\" COLOR=\"" +
               std::to_string(random.Next(0xFFFFFF)) + "\">Button," + std::to_string(random.Next(1900)) +
               "," + std::to_string(random.Next(1000)) + ",120,32</BUTTON_" + key + ">\n";
        break;
      case 1:
        out += "  <STR_" + key + ">" + kTexts[random.Next(std::size(kTexts))] + "</STR_" + key + ">\n";
        break;
      default:
        out += "  <!-- help text of " + key + " -->\n  <HELP_" + key +
               "><![CDATA[<b>Hold</b> the button & wait]]> then release</HELP_" + key + ">\n";
        break;
    }
  }
  if (depth + 1 < kDepth) {
    AppendSection(out, section, depth + 1, random);
  }
  out += "</" + name + ">\n";
}

std::string GenerateDocument(qint64 bytes, int* sections) {
  std::string out =

      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- generated skin-like document -->\n"
      "<!DOCTYPE SKINS [\n  <!ENTITY hellip \"&#8230;\">\n]>\n<SKINS>\n";
  Lcg random;
  for (*sections = 0; qint64(out.size()) < bytes; ++*sections) {
    AppendSection(out, *sections, 0, random);
  }
  out += "</SKINS>\n";
  return out;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// --- phases, each run in its own process; they print one result line ---

int RunOurs(const QString& path, int runs) {
  std::vector<double> readTimes, parseTimes, totalTimes;
  quint32 elements = 0;
  for (int run = 0; run < runs; ++run) {
    XmlTree tree;
    QElapsedTimer timer;
    timer.start();
    const bool read = tree.ReadTextFile(path);
    const double readSeconds = double(timer.nsecsElapsed()) / 1e9;
    const bool wellFormed = read && tree.ParseText();
    const double totalSeconds = double(timer.nsecsElapsed()) / 1e9;
    if (!wellFormed) {
      std::fprintf(stderr, "our reader: %s\n", qPrintable(tree.Status()));
      return 1;
    }
    readTimes.push_back(readSeconds);
    parseTimes.push_back(totalSeconds - readSeconds);
    totalTimes.push_back(totalSeconds);
    elements = tree.ElementCount() - 1;
  }
  std::printf("%.6f %.6f %.6f %.6f %u\n", *std::min_element(totalTimes.begin(), totalTimes.end()),
              Median(totalTimes), Median(readTimes), Median(parseTimes), elements);
  return 0;
}

int CountElements(xmlNode* node) {
  int count = 0;
  for (; node != nullptr; node = node->next) {
    if (node->type == XML_ELEMENT_NODE) {
      count += 1 + CountElements(node->children);
    }
  }
  return count;
}

int RunLibxml2(const QString& path, int runs) {
  std::vector<double> times;
  int elements = 0;
  const QByteArray file = QFile::encodeName(path);
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    xmlDoc* document = xmlReadFile(file.constData(), nullptr, XML_PARSE_HUGE | XML_PARSE_NONET);
    times.push_back(double(timer.nsecsElapsed()) / 1e9);
    if (document == nullptr) {
      std::fprintf(stderr, "libxml2 could not read the document\n");
      return 1;
    }
    elements = CountElements(xmlDocGetRootElement(document));
    xmlFreeDoc(document);
  }
  xmlCleanupParser();
  std::printf("%.6f %.6f 0 0 %d\n", *std::min_element(times.begin(), times.end()), Median(times), elements);
  return 0;
}

// Visits every node with the stream reader and counts the elements.
int RunLibxml2Reader(const QString& path, int runs) {
  std::vector<double> times;
  int elements = 0;
  const QByteArray file = QFile::encodeName(path);
  for (int run = 0; run < runs; ++run) {
    QElapsedTimer timer;
    timer.start();
    xmlTextReader* reader = xmlReaderForFile(file.constData(), nullptr, XML_PARSE_HUGE | XML_PARSE_NONET);
    if (reader == nullptr) {
      std::fprintf(stderr, "libxml2 could not open the document\n");
      return 1;
    }
    int count = 0;
    int status = 0;
    while ((status = xmlTextReaderRead(reader)) == 1) {
      count += xmlTextReaderNodeType(reader) == XML_READER_TYPE_ELEMENT ? 1 : 0;
    }
    xmlFreeTextReader(reader);
    times.push_back(double(timer.nsecsElapsed()) / 1e9);
    if (status != 0) {
      std::fprintf(stderr, "libxml2's stream reader failed\n");
      return 1;
    }
    elements = count;
  }
  xmlCleanupParser();
  std::printf("%.6f %.6f 0 0 %d\n", *std::min_element(times.begin(), times.end()), Median(times), elements);
  return 0;
}

// SkinText lookups at every depth of the nested sections, once over all sections
// and once over the first 30 (the size of a real skin's section list: the lookup
// walks the sections one by one). The found texts are counted so that the loop
// cannot be optimised away, and the heap allocations of the loop are counted.
constexpr int kLookups = 20000;
constexpr int kSkinSections = 30;

bool TimeLookups(XmlTree& tree, int sections, double* seconds, double* allocationsPerLookup) {
  Lcg random;
  std::vector<std::pair<QString, QString>> queries;
  for (int i = 0; i < kLookups; ++i) {
    const int depth = int(random.Next(kDepth));
    queries.emplace_back(QStringLiteral("SECTION_%1").arg(random.Next(quint32(sections))),
                         QStringLiteral("STR_%1_1").arg(depth));
  }
  qint64 found = 0;
  const quint64 allocationsBefore = g_allocations;
  QElapsedTimer timer;
  timer.start();
  for (const auto& [section, key] : queries) {
    found += SkinText(tree, section, key).isEmpty() ? 0 : 1;
  }
  *seconds = double(timer.nsecsElapsed()) / 1e9;
  *allocationsPerLookup = double(g_allocations - allocationsBefore) / kLookups;
  if (found != kLookups) {
    std::fprintf(stderr, "only %lld of %d lookups found their text\n", found, kLookups);
    return false;
  }
  return true;
}

int RunLookups(const QString& path, int sections) {
  XmlTree tree;
  if (!tree.ReadTextFile(path) || !tree.ParseText()) {
    return 1;
  }
  double all = 0, few = 0, allocations = 0, fewAllocations = 0;
  if (!TimeLookups(tree, sections, &all, &allocations) ||
      !TimeLookups(tree, std::min(sections, kSkinSections), &few, &fewAllocations)) {
    return 1;
  }
  std::printf("%.6f %.6f %.3f %.3f %d\n", all, few, allocations, fewAllocations, kLookups);
  return 0;
}

// --- the driver ---

struct PhaseResult {
  bool ok = false;
  double wall = 0;  // the whole process, start to exit
  double best = 0;
  double median = 0;
  double read = 0;
  double parse = 0;
  long long count = 0;
  long peakKb = 0;
};

PhaseResult RunPhase(const char* phase, const QString& path, int runs, int sections) {
  PhaseResult result;
  QByteArray output;
  const ProcessRun run = Measure({"/proc/self/exe", "--phase", phase, QFile::encodeName(path),
                                  QByteArray::number(runs), QByteArray::number(sections)},
                                 &output);
  result.peakKb = run.peakKb;
  result.wall = run.seconds;
  result.ok =
      run.exitCode == 0 && std::sscanf(output.constData(), "%lf %lf %lf %lf %lld", &result.best,
                                       &result.median, &result.read, &result.parse, &result.count) == 5;
  return result;
}

// Each reader once per fresh process, several processes: nothing is reused across
// rounds. Prints the best and median whole-process wall time and first-run time.
void PrintFirstRuns(const QString& path, int sections, double mb, double baselineWall) {
  constexpr int kProcesses = 5;
  std::printf("\nfirst run in a fresh process (%d processes each; whole process = start to exit):\n",
              kProcesses);
  std::printf("%-34s %14s %14s %14s %12s\n", "reader", "whole best ms", "whole median", "first run ms",
              "peak RSS MiB");
  for (const char* phase : {"ours", "libxml2-reader", "libxml2"}) {
    std::vector<double> wall, first;
    long peakKb = 0;
    for (int i = 0; i < kProcesses; ++i) {
      const PhaseResult result = RunPhase(phase, path, 1, sections);
      if (!result.ok) {
        std::printf("%-34s failed\n", phase);
        return;
      }
      wall.push_back(result.wall);
      first.push_back(result.best);
      peakKb = std::max(peakKb, result.peakKb);
    }
    std::printf("%-34s %14.1f %14.1f %14.1f %12.1f   (%.1f MiB/s whole median)\n",
                std::strcmp(phase, "ours") == 0             ? "XmlTree ReadTextFile + ParseText"
                : std::strcmp(phase, "libxml2-reader") == 0 ? "libxml2 xmlTextReader"
                                                            : "libxml2 xmlReadFile",
                *std::min_element(wall.begin(), wall.end()) * 1000, Median(wall) * 1000, Median(first) * 1000,
                double(peakKb) / 1024.0, mb / Median(wall));
  }
  std::printf("%-34s %14.1f\n", "baseline process (reads nothing)", baselineWall * 1000);
}

// Writes the document; runs in its own process so that the driver, whose memory
// every phase process starts from, never holds it.
int RunGenerate(const QString& path, qint64 megabytes) {
  int sections = 0;
  const std::string document = GenerateDocument(megabytes * 1024 * 1024, &sections);
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(document.data(), qint64(document.size())) != qint64(document.size())) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return 1;
  }
  std::printf("0 0 0 0 %d\n", sections);
  return 0;
}

int RunPhaseInThisProcess(int argc, char** argv) {
  if (argc < 6) {
    return 2;
  }
  const std::string phase = argv[2];
  const QString path = QFile::decodeName(argv[3]);
  const int runs = std::atoi(argv[4]);
  const int sections = std::atoi(argv[5]);
  if (phase == "generate") {
    return RunGenerate(path, runs);
  }
  if (phase == "ours") {
    return RunOurs(path, runs);
  }
  if (phase == "libxml2") {
    return RunLibxml2(path, runs);
  }
  if (phase == "libxml2-reader") {
    return RunLibxml2Reader(path, runs);
  }
  if (phase == "lookups") {
    return RunLookups(path, sections);
  }
  std::printf("0 0 0 0 0\n");  // baseline: the program without reading anything
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--phase") == 0) {
    return RunPhaseInThisProcess(argc, argv);
  }
  qint64 megabytes = 40;
  int runs = 5;
  QString keep;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--mb") == 0) {
      megabytes = std::atoll(argv[i + 1]);
    } else if (std::strcmp(argv[i], "--runs") == 0) {
      runs = std::max(1, std::atoi(argv[i + 1]));
    } else if (std::strcmp(argv[i], "--keep") == 0) {
      keep = QFile::decodeName(argv[i + 1]);
    }
  }

  PrintMachineLoad("before");
  QTemporaryDir dir;
  const QString path = keep.isEmpty() ? dir.filePath("Skins.xml") : keep;
  const PhaseResult generated = RunPhase("generate", path, int(megabytes), 0);
  if (!generated.ok) {
    return 1;
  }
  const int sections = int(generated.count);
  const double mb = double(QFile(path).size()) / (1024.0 * 1024.0);
  {
    // Warm the page cache so that both readers find the file in memory.
    QFile in(path);
    in.open(QIODevice::ReadOnly);
    while (!in.read(1 << 20).isEmpty()) {
    }
  }
  std::printf("document: %.1f MiB of UTF-8, %d top-level sections nested %d deep; %d runs per reader\n\n", mb,
              sections, kDepth, runs);

  const PhaseResult baseline = RunPhase("baseline", path, runs, sections);
  const PhaseResult ours = RunPhase("ours", path, runs, sections);
  const PhaseResult stream = RunPhase("libxml2-reader", path, runs, sections);
  const PhaseResult libxml2 = RunPhase("libxml2", path, runs, sections);
  const PhaseResult lookups = RunPhase("lookups", path, runs, sections);
  if (!baseline.ok || !ours.ok || !stream.ok || !libxml2.ok || !lookups.ok) {
    std::fprintf(stderr, "a phase failed\n");
    return 1;
  }
  if (ours.count != libxml2.count || ours.count != stream.count) {
    std::fprintf(stderr, "element counts differ: ours %lld, libxml2 %lld and %lld\n", ours.count,
                 stream.count, libxml2.count);
    return 1;
  }
  std::printf("%-34s %10s %10s %12s %14s\n", "reader", "best MiB/s", "median", "elements", "peak RSS MiB");
  std::printf("%-34s %10.1f %10.1f %12lld %14.1f\n", "XmlTree ReadTextFile + ParseText", mb / ours.best,
              mb / ours.median, ours.count, double(ours.peakKb) / 1024.0);
  std::printf("%-34s %10.1f %10.1f %12lld %14.1f\n", "libxml2 xmlTextReader (stream)", mb / stream.best,
              mb / stream.median, stream.count, double(stream.peakKb) / 1024.0);
  std::printf("%-34s %10.1f %10.1f %12lld %14.1f\n", "libxml2 xmlReadFile (DOM tree)", mb / libxml2.best,
              mb / libxml2.median, libxml2.count, double(libxml2.peakKb) / 1024.0);
  std::printf("%-34s %10s %10s %12s %14.1f\n", "baseline (reads nothing)", "-", "-", "-",
              double(baseline.peakKb) / 1024.0);
  // Time ratios, ours / theirs: below 1 is faster than libxml2.
  std::printf("\nours / libxml2 stream reader, time: %.2fx (best), %.2fx (median)\n", ours.best / stream.best,
              ours.median / stream.median);
  std::printf("ours / libxml2 DOM reader, time: %.2fx (best), %.2fx (median)\n", ours.best / libxml2.best,
              ours.median / libxml2.median);
  std::printf("our median split: ReadTextFile %.1f ms (%.1f MiB/s), ParseText %.1f ms (%.1f MiB/s)\n",
              ours.read * 1000, mb / ours.read, ours.parse * 1000, mb / ours.parse);
  std::printf(
      "peak above baseline: ours %.1f MiB (%.2fx the file), libxml2 stream %.1f MiB, DOM %.1f MiB\n",
      double(ours.peakKb - baseline.peakKb) / 1024.0, double(ours.peakKb - baseline.peakKb) / 1024.0 / mb,
      double(stream.peakKb - baseline.peakKb) / 1024.0, double(libxml2.peakKb - baseline.peakKb) / 1024.0);
  std::printf("SkinText lookups, entries 1..%d levels deep in nested sections, %lld lookups each:\n", kDepth,
              lookups.count);
  std::printf("  among all %d sections: %.2f us per lookup; among %d sections: %.2f us per lookup\n",
              sections, lookups.best * 1e6 / double(lookups.count), std::min(sections, kSkinSections),
              lookups.median * 1e6 / double(lookups.count));
  PrintFirstRuns(path, sections, mb, baseline.wall);
  if (kCountsAllocations) {
    std::printf("  heap allocations per lookup: %.3f and %.3f (the returned text only)\n", lookups.read,
                lookups.parse);
  }
  PrintMachineLoad("after");
  return 0;
}
