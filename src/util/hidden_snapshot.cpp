#include "util/hidden_snapshot.h"

#include <sys/stat.h>

#include "util/hidden_list.h"
#include "util/paths.h"

namespace quorvex {

bool HiddenSnapshot::IsHidden(std::string_view folder, std::string_view name) {
  if (!known_ || folder != folder_) {
    folder_.assign(folder);
    struct stat info {};
    hasList_ = ::stat((WithTrailingBackslash(folder) + ".hidden").c_str(), &info) == 0;
    known_ = true;
  }
  return hasList_ && IsListedAsHidden(folder, name);
}

}  // namespace quorvex
