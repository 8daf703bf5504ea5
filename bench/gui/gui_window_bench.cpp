// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Korvanne Software
// Drives the real window offscreen and prints how it copes with big work:
//  - a drop of a big tree: the intake's wall time against quorvex-scan on the same tree, and
//    the longest time the UI thread went without handling an event (a 2 ms probe timer);
//  - a list of 1,000,000 rows: filling it by a drop, saving it, deleting every second row
//    marked, filling it again (sorted), clearing it; and the process's memory.
//
//   QT_QPA_PLATFORM=offscreen build-gui/bench/gui/gui_window_bench
//       [--tree DIR] [--scan build-gui/quorvex-scan] [--runs 3] [--rows 1000000]
//
// Run the tree and the million rows in separate calls (--rows 0, or no --tree) when the
// memory figure matters: memory the first part used is not given back to the system.
//
// Targets: UI gaps under 50 ms during an intake; intake at most 1.15 x quorvex-scan; each
// million-row step under one second; memory under 400 MB. The tree's lines end with a
// verdict ("erreicht" or "verfehlt"), so bench/compare-window can pick them out.
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "extraction/list_export.h"
#include "main_window/address_list_model.h"
#include "main_window/address_list_view.h"
#include "main_window/control_index.h"
#include "main_window/form1.h"

namespace {

using quorvex::Form1;

class BenchDialogs final : public quorvex::Dialogs {
 public:
  QString savePath;
  int messages = 0;
  void ShowInformation(QWidget*, const QString&) override { ++messages; }
  void ShowStop(QWidget*, const QString& text) override {
    ++messages;
    std::fprintf(stderr, "Meldung: %s\n", qPrintable(text));
  }
  bool AskYesNo(QWidget*, const QString&) override { return false; }
  Answer AskYesNoCancel(QWidget*, const QString&) override { return Answer::No; }
  SaveChoice AskSaveFileName(QWidget*, const QString&, const QString&, const QStringList&) override {
    return SaveChoice{savePath, 0};
  }
  QStringList AskOpenPaths(QWidget*, OpenKind) override { return {}; }
};

// Processor seconds of the calling thread.
double ThreadSeconds() {
  timespec time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
  return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

qint64 NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// With QUORVEX_BENCH_GAPS set, every gap of 50 ms or more is told on standard error: how much
// of it the UI thread spent working, and the events it handled meanwhile that took 1 ms or
// more. Tells work on the UI thread apart from the thread waiting for the processor.
class TimedApplication final : public QApplication {
 public:
  struct Handled {
    qint64 startNs;
    qint64 ns;
    QByteArray what;
  };

  using QApplication::QApplication;
  static bool Tracing() { return qEnvironmentVariableIsSet("QUORVEX_BENCH_GAPS"); }

  bool notify(QObject* receiver, QEvent* event) override {
    if (!tracing_ || depth_ > 0) return QApplication::notify(receiver, event);
    const qint64 start = NowNs();
    const int type = event->type();
    const char* receiverClass = receiver->metaObject()->className();
    const QObject* parent = receiver->parent();
    const char* parentClass = parent ? parent->metaObject()->className() : "";
    ++depth_;
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    const qint64 ns = NowNs() - start;
    if (ns >= 1'000'000) {
      if (log_.size() > 100000) log_.erase(log_.begin(), log_.begin() + 50000);
      log_.push_back(Handled{start, ns, QByteArray::number(type) + " " + receiverClass + " in " + parentClass});
    }
    return handled;
  }

  void Tell(qint64 fromNs, qint64 toNs, double cpuSeconds) const {
    std::fprintf(stderr, "Lücke %.1f ms, davon UI-Thread rechnend %.1f ms:\n", static_cast<double>(toNs - fromNs) / 1e6,
                 cpuSeconds * 1e3);
    for (const Handled& handled : log_) {
      if (handled.startNs + handled.ns < fromNs || handled.startNs > toNs) continue;
      std::fprintf(stderr, "  +%6.1f ms %6.1f ms Ereignis %s\n", static_cast<double>(handled.startNs - fromNs) / 1e6,
                   static_cast<double>(handled.ns) / 1e6, handled.what.constData());
    }
  }

 private:
  const bool tracing_ = Tracing();
  int depth_ = 0;
  std::vector<Handled> log_;
};

// Measures the longest stretch in which the UI thread handled no event.
class UiProbe {
 public:
  UiProbe() {
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(2);
    QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    maxGapNs_ = 0;
    gapsOver50_ = 0;
    lastNs_ = NowNs();
    lastCpu_ = ThreadSeconds();
    timer_.start();
  }
  void Stop() {
    timer_.stop();
    Tick();
  }
  double MaxGapMs() const { return static_cast<double>(maxGapNs_) / 1e6; }
  int GapsOver50() const { return gapsOver50_; }

 private:
  void Tick() {
    const qint64 now = NowNs();
    const double cpu = ThreadSeconds();
    maxGapNs_ = std::max(maxGapNs_, now - lastNs_);
    if (now - lastNs_ > 50'000'000) {
      ++gapsOver50_;
      if (TimedApplication::Tracing()) static_cast<const TimedApplication*>(qApp)->Tell(lastNs_, now, cpu - lastCpu_);
    }
    lastNs_ = now;
    lastCpu_ = cpu;
  }

  QTimer timer_;
  qint64 lastNs_ = 0;
  double lastCpu_ = 0;
  qint64 maxGapNs_ = 0;
  int gapsOver50_ = 0;
};

struct Window {
  BenchDialogs dialogs;
  quorvex::WindowHooks hooks;
  quorvex::SystemClock clock;
  Form1 form{{.dialogs = dialogs, .hooks = hooks, .clock = clock}};
  Window() {
    form.show();
    Settle();
  }

  // Lets pending work of the view (layout, painting) run for a moment.
  static void Settle(int ms = 100) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  }

  // A drop on the list the way the desktop makes it; returns the seconds until "Fertig.".
  double Drop(const QString& path) {
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    QWidget* target = form.Controls().liste->viewport();
    const QPoint at = target->rect().center();
    QEventLoop loop;
    QObject::connect(&form, &Form1::dropHandled, &loop, &QEventLoop::quit);
    QElapsedTimer timer;
    timer.start();
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    loop.exec();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
  }

  // Clicks Btn(index) and repaints the window; returns the seconds.
  double Click(int index) {
    auto* button = quorvex::FindControl<QPushButton>(form, QStringLiteral("Btn"), index);
    QElapsedTimer timer;
    timer.start();
    button->click();
    form.repaint();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
  }

  int Rows() const { return form.ListModel().rowCount(); }
};

long StatusKb(const char* key) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(key, 0) == 0) return std::stol(line.substr(std::string(key).size()));
  }
  return -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_usec) / 1e6; }

// Processor seconds (user and system) of this process, or of its waited-for children.
double ProcessorSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

// Wall-clock seconds; cpu receives the processor seconds of the command's process.
double TimeCommand(const QString& program, const QStringList& arguments, double* cpu = nullptr) {
  const double cpuBefore = ProcessorSeconds(RUSAGE_CHILDREN);
  QProcess process;
  process.setStandardOutputFile(QProcess::nullDevice());
  process.setStandardErrorFile(QProcess::nullDevice());
  QElapsedTimer timer;
  timer.start();
  process.start(program, arguments);
  process.waitForFinished(-1);
  const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
  if (cpu != nullptr) *cpu = ProcessorSeconds(RUSAGE_CHILDREN) - cpuBefore;
  return seconds;
}

void Line(const char* what, double value, const char* unit, const char* target = "") {
  std::printf("  %-44s %10.3f %-3s %s\n", what, value, unit, target);
}

const char* Verdict(bool met) { return met ? "erreicht" : "verfehlt"; }

void BenchTree(const QString& tree, const QString& scan, int runs) {
  std::printf("Ablage eines großen Verzeichnisbaums: %s\n", qPrintable(tree));
  TimeCommand(scan, {tree});  // warms the page cache
  std::vector<double> scanTimes, intakeTimes, gaps, scanCpu, intakeCpu, uiCpu;
  int gapsOver50 = 0;
  int rows = 0;
  for (int run = 0; run < runs; ++run) {
    double cpu = 0;
    scanTimes.push_back(TimeCommand(scan, {tree}, &cpu));
    scanCpu.push_back(cpu);
    Window window;
    UiProbe probe;
    const double processBefore = ProcessorSeconds(RUSAGE_SELF), threadBefore = ThreadSeconds();
    probe.Start();
    intakeTimes.push_back(window.Drop(tree));
    probe.Stop();
    intakeCpu.push_back(ProcessorSeconds(RUSAGE_SELF) - processBefore);
    uiCpu.push_back(ThreadSeconds() - threadBefore);
    gaps.push_back(probe.MaxGapMs());
    gapsOver50 += probe.GapsOver50();
    rows = window.Rows();
  }
  const double scanMedian = Median(scanTimes), intakeMedian = Median(intakeTimes);
  const double ratio = intakeMedian / scanMedian;
  const double worstGap = *std::max_element(gaps.begin(), gaps.end());
  Line("quorvex-scan (Median)", scanMedian, "s");
  Line("Fenster: Ablage bis \"Fertig.\" (Median)", intakeMedian, "s");
  const std::string ratioTarget = std::string("(Ziel <= 1.15: ") + Verdict(ratio <= 1.15) + ")";
  Line("Verhältnis Fenster / quorvex-scan", ratio, "x", ratioTarget.c_str());
  // On a machine shared with other work the processor time is the steadier figure.
  Line("Prozessorzeit quorvex-scan (Median)", Median(scanCpu), "s");
  Line("Prozessorzeit Fenster (Median)", Median(intakeCpu), "s");
  Line("  davon UI-Thread (Median)", Median(uiCpu), "s");
  Line("Verhältnis der Prozessorzeiten", Median(intakeCpu) / Median(scanCpu), "x");
  const std::string gapTarget = std::string("(Ziel < 50: ") + Verdict(worstGap < 50) + ")";
  Line("längste Lücke im UI-Thread (schlechtester Lauf)", worstGap, "ms", gapTarget.c_str());
  std::printf("  %-44s %10d\n", "Lücken über 50 ms (alle Läufe)", gapsOver50);
  std::printf("  %-44s %10d\n", "Zeilen in der Liste", rows);
}

// count distinct addresses in files of 50,000 each, in no particular order, as files hold them.
QStringList WriteAddressFiles(const QString& folder, int count) {
  QStringList files;
  const int perFile = 50000;
  for (int first = 0; first < count; first += perFile) {
    const QString path = QDir(folder).filePath(QStringLiteral("adressen-%1.txt").arg(first / perFile, 3, 10, QLatin1Char('0')));
    std::string text;
    text.reserve(static_cast<std::size_t>(perFile) * 32);
    char address[64];
    for (int i = first; i < std::min(count, first + perFile); ++i) {
      // A prime step walks all the numbers once for any count that is no multiple of it.
      const auto n = static_cast<int>(static_cast<long long>(i) * 400009 % count);
      std::snprintf(address, sizeof address, "kunde.%07d@firma%03d.de\n", n, n % 997);
      text += address;
    }
    std::ofstream(path.toStdString(), std::ios::binary) << text;
    files << path;
  }
  return files;
}

void BenchMillion(int rows) {
  std::printf("Liste mit %d Zeilen\n", rows);
  QTemporaryDir work;
  const QString input = QDir(work.path()).filePath(QStringLiteral("eingang"));
  QDir().mkpath(input);
  WriteAddressFiles(input, rows);
  const long rssBefore = StatusKb("VmRSS:");

  Window window;
  window.dialogs.savePath = QDir(work.path()).filePath(QStringLiteral("liste.txt"));
  UiProbe probe;
  probe.Start();
  Line("Füllen durch Ablage (unsortiert)", window.Drop(input), "s", "(Ziel < 1)");
  probe.Stop();
  Line("  längste Lücke im UI-Thread dabei", probe.MaxGapMs(), "ms", "(Ziel < 50)");
  std::printf("  %-44s %10d\n", "  Lücken über 50 ms", probe.GapsOver50());
  std::printf("  %-44s %10d\n", "  Zeilen", window.Rows());
  Window::Settle(300);
  const long rssFull = StatusKb("VmRSS:");

  Line("Sichern", window.Click(5), "s", "(Ziel < 1)");
  std::printf("  %-44s %10lld Bytes\n", "  geschrieben", static_cast<long long>(QFile(window.dialogs.savePath).size()));

  QElapsedTimer marking;
  marking.start();
  QItemSelection everySecond;
  const QAbstractItemModel& model = window.form.ListModel();
  for (int row = 0; row < window.Rows(); row += 2) everySecond.select(model.index(row, 0), model.index(row, 0));
  window.form.Controls().liste->selectionModel()->select(everySecond, QItemSelectionModel::Select);
  window.form.repaint();
  Line("(Vorbereitung: jede zweite Zeile markieren)", static_cast<double>(marking.nsecsElapsed()) / 1e9, "s");
  const long rssMarked = StatusKb("VmRSS:");
  Line("Markierte Namen löschen (jede zweite Zeile)", window.Click(1), "s", "(Ziel < 1)");
  std::printf("  %-44s %10d\n", "  Zeilen danach", window.Rows());
  Window::Settle();

  probe.Start();
  Line("wieder füllen durch Ablage (sortiert)", window.Drop(input), "s", "(Ziel < 1)");
  probe.Stop();
  Line("  längste Lücke im UI-Thread dabei", probe.MaxGapMs(), "ms", "(Ziel < 50)");
  std::printf("  %-44s %10d\n", "  Zeilen", window.Rows());
  Window::Settle(300);

  for (int step = 0; step < quorvex::AddressListView::kArrangementCount; ++step) {
    QElapsedTimer switching;
    switching.start();
    window.form.NextArrangement();
    window.form.repaint();
    const double seconds = static_cast<double>(switching.nsecsElapsed()) / 1e9;
    probe.Start();
    Window::Settle(1500);  // the view lays the rows out in batches meanwhile
    probe.Stop();
    const QByteArray what = QStringLiteral("Anordnung %1 (Wechsel; längste Lücke danach)")
                                .arg(window.form.Controls().liste->Arrangement())
                                .toUtf8();
    Line(what.constData(), seconds, "s");
    Line("", probe.MaxGapMs(), "ms");
  }

  Line("Liste löschen", window.Click(0), "s", "(Ziel < 1)");
  std::printf("  %-44s %10d\n", "  Zeilen danach", window.Rows());

  std::printf("  Speicher (RSS): vorher %ld MB, voll %ld MB, markiert %ld MB, Spitze %ld MB (Ziel < 400)\n",
              rssBefore / 1024, rssFull / 1024, rssMarked / 1024, StatusKb("VmHWM:") / 1024);

  // The first deletion sorts the list: here of every row but one, in a fresh window.
  Window fresh;
  fresh.Drop(input);
  Window::Settle(300);
  fresh.form.Controls().liste->selectionModel()->select(fresh.form.ListModel().index(0, 0), QItemSelectionModel::Select);
  probe.Start();
  const double threadBefore = ThreadSeconds();
  Line("Erste Sortierung: eine Zeile löschen", fresh.Click(1), "s", "(Ziel < 0.5)");
  Line("  davon UI-Thread rechnend", ThreadSeconds() - threadBefore, "s");
  Window::Settle(1500);
  probe.Stop();
  Line("  längste Lücke im UI-Thread dabei und danach", probe.MaxGapMs(), "ms");
  std::printf("  %-44s %10d\n", "  Zeilen danach", fresh.Rows());
}

}  // namespace

int main(int argc, char* argv[]) {
  TimedApplication app(argc, argv);
  QString tree;
  QString scan = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../../quorvex-scan"));
  int runs = 3;
  int rows = 1000000;
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
    if (args[i] == QLatin1String("--tree")) tree = args[i + 1];
    else if (args[i] == QLatin1String("--scan")) scan = args[i + 1];
    else if (args[i] == QLatin1String("--runs")) runs = args[i + 1].toInt();
    else if (args[i] == QLatin1String("--rows")) rows = args[i + 1].toInt();
  }
  if (!tree.isEmpty()) BenchTree(tree, scan, std::max(runs, 1));
  if (rows > 0) BenchMillion(rows);
  return 0;
}
