#include "util/title_case.h"

namespace quorvex {}  // namespace quorvex
