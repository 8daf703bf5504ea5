#include "util/paths.h"

namespace quorvex {}  // namespace quorvex
