#include "util/message_text.h"

namespace quorvex {}  // namespace quorvex
