// Reading the files of a walked folder ahead: the intake gets exactly what a plain read would
// give, each file is read once, and the readers neither run away nor outlive their owner.
#include <QTest>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "main_window/file_read_ahead.h"

namespace {

// Files that exist only in memory; "fail:" paths fail once with EIO, then read normally.
class MemoryFiles {
 public:
  std::string Read(const std::string& path, int& errorNumber) {
    if (delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    std::lock_guard lock(mutex_);
    ++reads_[path];
    if (path.rfind("fail:", 0) == 0 && reads_[path] == 1) {
      errorNumber = EIO;
      return {};
    }
    return "text of " + path + std::string(static_cast<std::size_t>(size), '.');
  }
  int Reads(const std::string& path) {
    std::lock_guard lock(mutex_);
    return reads_[path];
  }
  int TotalReads() {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : reads_) total += count;
    return total;
  }
  quorvex::FileReadAhead::Reader AsReader() {
    return [this](const std::string& path, int& errorNumber) { return Read(path, errorNumber); };
  }

  std::atomic<int> delayMs{0};
  std::atomic<int> size{0};

 private:
  std::mutex mutex_;
  std::map<std::string, int> reads_;
};

std::vector<std::string> Names(int count, const char* prefix = "f") {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
  return names;
}

}  // namespace

class FileReadAheadTest : public QObject {
  Q_OBJECT

 private slots:
  void givesEachFileInOrderReadOnce();
  void otherPathsAreReadDirectlyAndLeaveTheQueue();
  void failuresReachTheIntakeAndRetriesReadAgain();
  void aNewListReplacesTheOld();
  void staysWithinItsBudget();
  void endsWhileReading();
};

void FileReadAheadTest::givesEachFileInOrderReadOnce() {
  MemoryFiles files;
  quorvex::FileReadAhead ahead(files.AsReader(), 1 << 20, 2);
  const std::vector<std::string> names = Names(500);
  ahead.Queue(names);
  for (const std::string& name : names) {
    int errorNumber = 0;
    QCOMPARE(ahead.Take(name, errorNumber), "text of " + name);
    QCOMPARE(errorNumber, 0);
  }
  for (const std::string& name : names) QCOMPARE(files.Reads(name), 1);
}

void FileReadAheadTest::otherPathsAreReadDirectlyAndLeaveTheQueue() {
  MemoryFiles files;
  quorvex::FileReadAhead ahead(files.AsReader(), 1 << 20, 2);
  ahead.Queue({"a", "b"});
  int errorNumber = 0;
  QCOMPARE(ahead.Take("dropped", errorNumber), std::string("text of dropped"));
  QCOMPARE(ahead.Take("a", errorNumber), std::string("text of a"));
  QCOMPARE(ahead.Take("a", errorNumber), std::string("text of a"));  // asked again: read again
  QCOMPARE(ahead.Take("b", errorNumber), std::string("text of b"));
  QCOMPARE(files.Reads("a"), 2);
  QCOMPARE(files.Reads("b"), 1);
}

void FileReadAheadTest::failuresReachTheIntakeAndRetriesReadAgain() {
  MemoryFiles files;
  quorvex::FileReadAhead ahead(files.AsReader(), 1 << 20, 2);
  ahead.Queue({"fail:x", "y"});
  int errorNumber = 0;
  ahead.Take("fail:x", errorNumber);
  QCOMPARE(errorNumber, EIO);
  errorNumber = 0;
  QCOMPARE(ahead.Take("fail:x", errorNumber), std::string("text of fail:x"));
  QCOMPARE(errorNumber, 0);
  QCOMPARE(ahead.Take("y", errorNumber), std::string("text of y"));
}

void FileReadAheadTest::aNewListReplacesTheOld() {
  MemoryFiles files;
  files.delayMs = 2;
  quorvex::FileReadAhead ahead(files.AsReader(), 1 << 20, 2);
  ahead.Queue(Names(50, "old"));
  int errorNumber = 0;
  QCOMPARE(ahead.Take("old0", errorNumber), std::string("text of old0"));
  // The second folder of a drop: what was read ahead of the first is of no use any more.
  const std::vector<std::string> fresh = Names(20, "new");
  ahead.Queue(fresh);
  for (const std::string& name : fresh) QCOMPARE(ahead.Take(name, errorNumber), "text of " + name);
  QVERIFY(files.Reads("old49") == 0);
}

void FileReadAheadTest::staysWithinItsBudget() {
  MemoryFiles files;
  files.size = 1000;
  quorvex::FileReadAhead ahead(files.AsReader(), 2500, 2);
  const std::vector<std::string> names = Names(100);
  ahead.Queue(names);
  // Three files fill the budget; each of the two readers may hold one more.
  QTRY_VERIFY(files.TotalReads() >= 3);
  QTest::qWait(30);
  QVERIFY2(files.TotalReads() <= 5, qPrintable(QString::number(files.TotalReads())));
  int errorNumber = 0;
  for (const std::string& name : names) ahead.Take(name, errorNumber);
  QCOMPARE(files.TotalReads(), 100);
}

void FileReadAheadTest::endsWhileReading() {
  MemoryFiles files;
  files.delayMs = 20;
  {
    quorvex::FileReadAhead ahead(files.AsReader(), 1 << 20, 2);
    ahead.Queue(Names(100));
    QTRY_VERIFY(files.TotalReads() >= 1);
  }  // the readers finish the file in hand and stop
  const int readsAtEnd = files.TotalReads();
  QTest::qWait(50);
  QCOMPARE(files.TotalReads(), readsAtEnd);
  QVERIFY(readsAtEnd < 100);
}

QTEST_GUILESS_MAIN(FileReadAheadTest)
#include "file_read_ahead_test.moc"
