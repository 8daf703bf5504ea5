#include "util/file_io.h"

namespace quorvex {}  // namespace quorvex
