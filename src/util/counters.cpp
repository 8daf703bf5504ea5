#include "util/counters.h"

namespace quorvex {}  // namespace quorvex
