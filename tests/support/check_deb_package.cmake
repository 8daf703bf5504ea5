# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Builds the Debian package of an already built tree, unpacks it into a temporary root and
# checks that everything an installed desktop program needs is where it belongs.
#   cmake -DBINARY_DIR=<build> -DWORK_DIR=<scratch> -DAPP_ID=<id> -DVERSION=<x.y.z> -P check_deb_package.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS BINARY_DIR WORK_DIR APP_ID VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_deb_package: ${var} not given")
  endif()
endforeach()

set(failures "")
macro(fail what)
  string(APPEND failures "\n  ${what}")
endmacro()
macro(expect_file path)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}" OR IS_SYMLINK "${path}")
    fail("not a file: ${path}")
  endif()
endmacro()
macro(expect_text text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    fail("${what} lacks '${needle}'")
  endif()
endmacro()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "'${shown}' failed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

if(NOT CPACK)
  find_program(CPACK cpack REQUIRED)
endif()
run(${CPACK} -G DEB --config "${BINARY_DIR}/CPackConfig.cmake" -B "${WORK_DIR}/out")
file(GLOB debs "${WORK_DIR}/out/quorvex_*.deb")
list(LENGTH debs deb_count)
if(NOT deb_count EQUAL 1)
  message(FATAL_ERROR "expected one quorvex_*.deb in ${WORK_DIR}/out, found: ${debs}")
endif()

find_program(DPKG_DEB dpkg-deb REQUIRED)
run(${DPKG_DEB} -f "${debs}" Package Version Depends)
set(control "${run_output}")
expect_text("${control}" "Package: quorvex\n" "the control file")
expect_text("${control}" "Version: ${VERSION}\n" "the control file")
foreach(dependency IN ITEMS libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libc6)
  expect_text("${control}" "${dependency}" "Depends")
endforeach()

set(root "${WORK_DIR}/root")
run(${DPKG_DEB} -x "${debs}" "${root}")
set(usr "${root}/usr")

# The window and its help page together in the private program folder.
expect_file("${usr}/lib/quorvex/quorvex")
expect_file("${usr}/lib/quorvex/index.htm")

# The launcher on the PATH leads there, relatively, so it works in any root.
if(NOT IS_SYMLINK "${usr}/bin/quorvex")
  fail("usr/bin/quorvex is no link")
else()
  file(READ_SYMLINK "${usr}/bin/quorvex" launcher_target)
  if(NOT launcher_target STREQUAL "../lib/quorvex/quorvex")
    fail("usr/bin/quorvex points to '${launcher_target}' instead of ../lib/quorvex/quorvex")
  endif()
endif()
expect_file("${usr}/bin/quorvex-scan")

set(desktop "${usr}/share/applications/${APP_ID}.desktop")
set(icon "${usr}/share/icons/hicolor/scalable/apps/quorvex.svg")
set(metainfo "${usr}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(file IN ITEMS "${desktop}" "${icon}" "${metainfo}")
  expect_file("${file}")
endforeach()
if(EXISTS "${desktop}")
  file(READ "${desktop}" entry)
  foreach(line IN ITEMS "Exec=quorvex\n" "Icon=quorvex\n" "Type=Application\n")
    expect_text("${entry}" "${line}" "the desktop file")
  endforeach()
  # Semicolons would split a CMake list, so this line is looked for on its own.
  string(FIND "${entry}" "Categories=Utility;Office;\n" at)
  if(at EQUAL -1)
    fail("the desktop file lacks the categories Utility and Office")
  endif()
endif()

# The packaged command runs and reports the packaged version.
execute_process(COMMAND "${usr}/bin/quorvex-scan" --version RESULT_VARIABLE scan_result OUTPUT_VARIABLE scan_out)
if(NOT scan_result EQUAL 0 OR NOT scan_out STREQUAL "quorvex-scan ${VERSION}\n")
  fail("the packaged quorvex-scan --version gave ${scan_result}: '${scan_out}'")
endif()

# Stricter checks where the tools are installed; neither is required.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE AND EXISTS "${desktop}")
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${desktop}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    fail("desktop-file-validate: ${out}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI AND EXISTS "${metainfo}")
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net "${metainfo}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    fail("appstreamcli validate: ${out}")
  endif()
endif()

if(failures)
  message(FATAL_ERROR "The Debian package is not as it should be:${failures}")
endif()
message(STATUS "Package ${debs} checked.")
