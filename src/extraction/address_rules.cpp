#include "extraction/address_rules.h"

namespace quorvex {}  // namespace quorvex
