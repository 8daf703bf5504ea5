#include "extraction/folder_walk.h"

namespace quorvex {}  // namespace quorvex
