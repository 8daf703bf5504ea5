#include "extraction/intake.h"

namespace quorvex {}  // namespace quorvex
