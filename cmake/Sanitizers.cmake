# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer that stop at the first report.
option(QUORVEX_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUORVEX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The fuzzers (tests/fuzz, clang only). Everything they link is built with the fuzzer's
# coverage hooks as well, so libFuzzer sees into the core and not just into the harness;
# the sanitizers turn a wrong read or undefined behaviour into a crash it can keep.
option(QUORVEX_FUZZ "Build the libFuzzer targets (needs clang++)" OFF)
if(QUORVEX_FUZZ)
  if(QUORVEX_SANITIZE)
    message(FATAL_ERROR "QUORVEX_FUZZ bringt seine Sanitizer selbst mit; bitte ohne QUORVEX_SANITIZE.")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()
