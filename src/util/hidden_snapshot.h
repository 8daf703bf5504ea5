#pragma once
// Whether a folder has a ".hidden" list at all, remembered while its files are read one after
// the other: asking the file system again for every file of a folder without one cost a
// system call per file. A folder that has a list is asked about as usual.
#include <string>
#include <string_view>

namespace quorvex {

class HiddenSnapshot {
 public:
  // IsListedAsHidden, with the look for the list made once per run of files of one folder.
  bool IsHidden(std::string_view folder, std::string_view name);

 private:
  std::string folder_;
  bool known_ = false;
  bool hasList_ = false;
};

}  // namespace quorvex
