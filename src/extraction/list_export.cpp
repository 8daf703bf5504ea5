#include "extraction/list_export.h"

namespace quorvex {}  // namespace quorvex
