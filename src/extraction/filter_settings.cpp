#include "extraction/filter_settings.h"

namespace quorvex {}  // namespace quorvex
