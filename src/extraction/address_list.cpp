#include "extraction/address_list.h"

namespace quorvex {}  // namespace quorvex
