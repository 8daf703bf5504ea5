#include "util/throttled_yield.h"

namespace quorvex {}  // namespace quorvex
