#pragma once
// The real placement, help, About dialog and web links for the main window.
#include <memory>

#include "main_window/window_services.h"

namespace quorvex {

std::unique_ptr<WindowHooks> MakeSupportHooks();

}  // namespace quorvex
