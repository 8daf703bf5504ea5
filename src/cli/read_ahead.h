#pragma once
// Reads the files of a run on threads of their own, in the order the intake will ask for
// them, so that opening and reading the next files overlaps with scanning this one. The
// intake stays the judge of what is read: a file it asks for that is not the next one read
// ahead (something changed on disk meanwhile) is simply read there and then.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvex::cli {

class ReadAhead {
 public:
  using Reader = std::function<std::string(const std::string& path, int& errorNumber)>;

  // budget: the bytes that may wait to be taken (each reader may add one file beyond it).
  // The reader is called from several threads at once.
  ReadAhead(Reader reader, std::size_t budget, unsigned readers);
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Begins with the dropped paths that are files; at a dropped folder it waits for
  // FolderCollected to name its files.
  void Start(std::vector<std::string> droppedPaths);
  void FolderCollected(const std::vector<std::string>& files);

  // The file's text as the reader gives it; errorNumber is written only on failure.
  std::string Take(const std::string& path, int& errorNumber);

 private:
  // One file in the intake's order; filled by whichever reader claimed it.
  struct Slot {
    std::string path;
    std::string text;
    int errorNumber = 0;
    bool done = false;
  };
  enum class State { Reading, WaitingForFolder, Done };

  void ReaderLoop();
  // The next path in the intake's order, with its slot; false when there is none (yet).
  bool Claim(std::unique_lock<std::mutex>& lock, Slot*& slot);
  void Fill(Slot& slot, std::string text, int errorNumber);
  bool FrontReady() const { return !slots_.empty() && slots_.front().done; }
  bool HasRoom() const { return slots_.empty() || readyBytes_ < budget_ / 2; }
  void WakeScanIfWorthIt();

  Reader reader_;
  std::size_t budget_;
  unsigned readerCount_;

  // Each side sleeps only when it must and is woken in batches rather than for every file,
  // since a wake-up costs about as much as opening a file.
  std::mutex mutex_;
  std::condition_variable readyChanged_;  // the scan waits here for the next file
  std::condition_variable roomChanged_;   // readers wait here for room, a folder, or the end
  bool scanWaiting_ = false;
  unsigned readersWaitingForRoom_ = 0;

  std::vector<std::string> dropped_;
  std::size_t nextDropped_ = 0;
  std::deque<std::vector<std::string>> folders_;  // named by the intake, not yet begun
  std::vector<std::string> folder_;               // the folder being read
  std::size_t nextInFolder_ = 0;
  std::deque<Slot> slots_;  // claimed, in the intake's order; references stay valid
  std::size_t readyCount_ = 0;
  std::size_t readyBytes_ = 0;
  State state_ = State::Done;
  bool stop_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quorvex::cli
