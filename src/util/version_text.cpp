#include "util/version_text.h"

namespace quorvex {}  // namespace quorvex
