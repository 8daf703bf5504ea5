# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Checks the Debian package that make_deb.sh made and unpacked: its control fields, that it holds
# exactly the files an installed desktop program with a command needs, each where Debian looks
# for it, and the contents that no validator checks.
#   cmake -DOUT=<folder of make_deb.sh> -DAPP_ID=<id> -DVERSION=<x.y.z> -P check_deb_package.cmake

cmake_minimum_required(VERSION 3.25)

foreach(var IN ITEMS OUT APP_ID VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_deb_package: ${var} not given")
  endif()
endforeach()
get_filename_component(OUT "${OUT}" ABSOLUTE)
set(deb "${OUT}/quorvex.deb")
set(root "${OUT}/root")
set(usr "${root}/usr")
if(NOT EXISTS "${deb}" OR NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "check_deb_package: no package in ${OUT}; package.deb.build makes it")
endif()

# Functions, not macros: a macro would read the backslashes of a manual page as escapes.
set(failures "")
function(fail what)
  set(failures "${failures}\n  ${what}" PARENT_SCOPE)
endfunction()
function(expect_text text needle what)
  string(FIND "${text}" "${needle}" at)
  if(at EQUAL -1)
    set(failures "${failures}\n  ${what} lacks '${needle}'" PARENT_SCOPE)
  endif()
endfunction()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    string(REPLACE ";" " " shown "${ARGN}")
    message(FATAL_ERROR "'${shown}' failed (${result}):\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

# A file packed with gzip -9n: no file name and no time stamp in the header (so two builds give
# the same bytes), the flag for the strongest compression. Its unpacked text goes to `var`.
function(read_gzipped path var)
  file(READ "${path}" header LIMIT 10 HEX)
  # Magic 1f8b, method 08, flags 00, time 00000000, extra flags 02 (-9).
  if(NOT header MATCHES "^1f8b08000000000002")
    set(failures "${failures}\n  ${path} is not packed with gzip -9n (header ${header})" PARENT_SCOPE)
  endif()
  run(gzip -dc "${path}")
  set(${var} "${run_output}" PARENT_SCOPE)
endfunction()

find_program(DPKG_DEB dpkg-deb REQUIRED)
run(${DPKG_DEB} -f "${deb}" Package Version Depends)
set(control "${run_output}")
expect_text("${control}" "Package: quorvex\n" "the control file")
expect_text("${control}" "Version: ${VERSION}\n" "the control file")
# The libraries come from dpkg-shlibdeps (which writes versions); what no linker sees is named.
# The decoders' libraries come from the decoding helper, which the programs start themselves.
foreach(dependency IN ITEMS "libqt6widgets6 (>= " "libqt6gui6 (>= " "libqt6core6 (>= " "libc6 (>= " "libstdc++6 (>= "
                            "libgmime-3.0-0 (>= " "libarchive13 (>= " "libpoppler-cpp0v5 (>= "
                            "libpoppler-glib8 (>= " "libgsf-1-114 (>= " "libseccomp2 (>= "
                            qt6-qpa-plugins fonts-liberation qt6-translations-l10n)
  expect_text("${control}" "${dependency}" "Depends")
endforeach()

# Exactly these files and links, and nothing else (no header, library or test that some install
# rule let slip in).
set(expected_files
  usr/bin/quorvex
  usr/bin/quorvex-scan
  usr/share/quorvex/index.htm
  usr/lib/quorvex/deep/quorvex-decode
  usr/lib/quorvex/quorvex
  usr/share/applications/${APP_ID}.desktop
  usr/share/bash-completion/completions/quorvex-scan
  usr/share/doc/quorvex/changelog.gz
  usr/share/doc/quorvex/copyright
  usr/share/fish/vendor_completions.d/quorvex-scan.fish
  usr/share/icons/hicolor/scalable/apps/quorvex.svg
  usr/share/man/man1/quorvex-scan.1.gz
  usr/share/man/man1/quorvex.1.gz
  usr/share/metainfo/${APP_ID}.metainfo.xml
  usr/share/zsh/vendor-completions/_quorvex-scan
)
file(GLOB_RECURSE packaged_files LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
list(SORT packaged_files)
list(SORT expected_files)
if(NOT packaged_files STREQUAL expected_files)
  set(unexpected ${packaged_files})
  list(REMOVE_ITEM unexpected ${expected_files})
  set(missing ${expected_files})
  list(REMOVE_ITEM missing ${packaged_files})
  fail("the package's files differ; not expected: [${unexpected}], missing: [${missing}]")
endif()

# The launcher on the PATH leads to the window, relatively, so it works in any root.
if(NOT IS_SYMLINK "${usr}/bin/quorvex")
  fail("usr/bin/quorvex is no link")
else()
  file(READ_SYMLINK "${usr}/bin/quorvex" launcher_target)
  if(NOT launcher_target STREQUAL "../lib/quorvex/quorvex")
    fail("usr/bin/quorvex points to '${launcher_target}' instead of ../lib/quorvex/quorvex")
  endif()
endif()

# The installed command finds the decoding helper in the program folder, wherever the package
# is unpacked: a gzipped mail address comes out under --deep, without a warning.
set(packed "${OUT}/tiefensuche.txt")
file(WRITE "${packed}" "Kontakt: kunde.nord@example.com\n")
run(gzip -9nf "${packed}")
execute_process(COMMAND "${usr}/bin/quorvex-scan" --deep "${packed}.gz" RESULT_VARIABLE result
                OUTPUT_VARIABLE found ERROR_VARIABLE warnings)
if(NOT result EQUAL 0 OR NOT found STREQUAL "kunde.nord@example.com\n" OR NOT warnings STREQUAL "")
  fail("the installed quorvex-scan --deep did not decode a gzip file (exit ${result}, found '${found}', warnings '${warnings}')")
endif()

# The desktop entry starts the window with the files and folders the file manager hands it.
set(desktop "${usr}/share/applications/${APP_ID}.desktop")
if(EXISTS "${desktop}")
  file(READ "${desktop}" entry)
  foreach(line IN ITEMS "Exec=quorvex %F\n" "Icon=quorvex\n" "Type=Application\n")
    expect_text("${entry}" "${line}" "the desktop file")
  endforeach()
  # One main category (desktop-file-validate refuses two) and a fitting additional one.
  string(FIND "${entry}" "\nCategories=Utility;TextTools;\n" at)
  if(at EQUAL -1)
    fail("the desktop file lacks the categories Utility and TextTools")
  endif()
  string(REGEX MATCH "\nMimeType=([^\n]*)\n" mime_line "${entry}")
  set(mime_value "${CMAKE_MATCH_1}")
  string(REPLACE ";" "|" mime_types "${mime_value}")
  foreach(type IN ITEMS message/rfc822 application/mbox inode/directory)
    if(NOT "|${mime_types}" MATCHES "\\|${type}\\|")
      fail("the desktop file does not offer to open ${type} (MimeType=${mime_value})")
    endif()
  endforeach()
  # Claimed, these made the desktop open every text and HTML file with Quorvex, the help page
  # included, which then opened a second Quorvex instead of a browser.
  foreach(type IN ITEMS text/plain text/html text/csv)
    if("|${mime_types}" MATCHES "\\|${type}\\|")
      fail("the desktop file claims ${type}, which belongs to editors and browsers (MimeType=${mime_value})")
    endif()
  endforeach()
endif()

# The manual pages: gzipped as Debian wants, of this version.
foreach(page IN ITEMS quorvex quorvex-scan)
  set(path "${usr}/share/man/man1/${page}.1.gz")
  if(EXISTS "${path}")
    read_gzipped("${path}" text)
    string(TOUPPER "${page}" title)
    expect_text("${text}" ".TH ${title} 1 " "${page}.1")
    expect_text("${text}" "\"Quorvex ${VERSION}\"" "${page}.1")
  endif()
endforeach()

# The changelog's newest entry is the package's version: a new version needs a new entry.
set(changelog "${usr}/share/doc/quorvex/changelog.gz")
if(EXISTS "${changelog}")
  read_gzipped("${changelog}" text)
  if(NOT text MATCHES "^quorvex \\(${VERSION}\\) [a-z-]+; urgency=[a-z]+\n")
    string(REGEX MATCH "^[^\n]*" first_line "${text}")
    fail("the changelog begins with '${first_line}' instead of an entry for ${VERSION}")
  endif()
endif()

# The copyright file in the machine-readable format, naming the licence that Debian ships.
set(copyright "${usr}/share/doc/quorvex/copyright")
if(EXISTS "${copyright}")
  file(READ "${copyright}" text)
  foreach(needle IN ITEMS "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                          "Files: *\n" "Korvanne Software\n" "License: GPL-3+\n" "/usr/share/common-licenses/GPL-3")
    expect_text("${text}" "${needle}" "the copyright file")
  endforeach()
  if(NOT EXISTS /usr/share/common-licenses/GPL-3)
    fail("/usr/share/common-licenses/GPL-3, which the copyright file names, is not there")
  endif()
endif()

# The packaged command runs and reports the packaged version.
execute_process(COMMAND "${usr}/bin/quorvex-scan" --version RESULT_VARIABLE scan_result OUTPUT_VARIABLE scan_out)
if(NOT scan_result EQUAL 0 OR NOT scan_out STREQUAL "quorvex-scan ${VERSION}\n")
  fail("the packaged quorvex-scan --version gave ${scan_result}: '${scan_out}'")
endif()

if(failures)
  message(FATAL_ERROR "The Debian package is not as it should be:${failures}")
endif()
message(STATUS "Package ${deb} checked.")
