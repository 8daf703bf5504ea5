#include "extraction/scanner.h"

namespace quorvex {}  // namespace quorvex
