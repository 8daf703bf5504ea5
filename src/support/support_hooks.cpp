#include "support/support_hooks.h"

namespace quorvex {

std::unique_ptr<WindowHooks> MakeSupportHooks() { return std::make_unique<WindowHooks>(); }

}  // namespace quorvex
