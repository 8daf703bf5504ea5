# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Read by cpack before it makes a package. Without dpkg-shlibdeps cpack would quietly write a
# package that depends on none of the libraries its programs link; stop instead.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(QUORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(NOT QUORVEX_DPKG_SHLIBDEPS)
    message(FATAL_ERROR "dpkg-shlibdeps is missing, so the package's library dependencies cannot be "
                        "read from its programs; install dpkg-dev (scripts/ensure-packages package).")
  endif()
endif()
