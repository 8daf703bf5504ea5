#pragma once
// Reads the files of a walked folder on threads of their own, in the order the intake will
// scan them, so that opening and reading the next files overlaps with scanning this one. The
// intake stays the judge: a file it asks for that is not the next one read ahead (a retry
// after a read failure, a dropped file) is read there and then.
#include <condition_variable>
#include <cstddef>
#include <list>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvex {

class FileReadAhead {
 public:
  using Reader = std::function<std::string(const std::string& path, int& errorNumber)>;

  // budget: the bytes that may wait to be taken (each reader may add one file beyond it).
  // reader is called from several threads at once.
  FileReadAhead(Reader reader, std::size_t budget, unsigned readers);
  ~FileReadAhead();
  FileReadAhead(const FileReadAhead&) = delete;
  FileReadAhead& operator=(const FileReadAhead&) = delete;

  // The files about to be scanned, in order; replaces whatever was still waiting.
  void Queue(const std::vector<std::string>& files);
  // The file's text as the reader gives it; errorNumber is written only on failure.
  std::string Take(const std::string& path, int& errorNumber);

 private:
  struct Slot {
    std::string path;
    std::string text;
    int errorNumber = 0;
    enum class State { Waiting, Reading, Done } state = State::Waiting;
  };

  void ReadLoop();

  using Slots = std::list<Slot>;

  Reader reader_;
  std::size_t budget_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // A list, so that a reader's slot stays where it is whatever happens to the others.
  Slots slots_;                    // front: the next file the intake will ask for
  Slots::iterator nextToRead_;     // the first slot no reader has claimed, or end
  Slots orphans_;                  // being read for a list that was replaced
  std::size_t heldBytes_ = 0;      // texts read and not yet taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quorvex
