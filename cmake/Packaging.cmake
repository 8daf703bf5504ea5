# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Installing Quorvex like a desktop program, and the Debian package.
#
# Layout below the prefix:
#   lib/quorvex/quorvex          the window
#   share/quorvex/index.htm      its help page (architecture-independent data)
#   lib/quorvex/deep/quorvex-decode  the deep-search decoders, a helper process both programs
#                                start on first use (src/deep/decode_helper.h)
#   bin/quorvex                  -> ../lib/quorvex/quorvex (the program finds its folder
#                                   through /proc/self/exe, which resolves the link)
#   bin/quorvex-scan             the command (installed by src/cli)
#   share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml,
#   share/icons/hicolor/scalable/apps/quorvex.svg
#   share/man/man1/quorvex.1.gz, quorvex-scan.1.gz
#   share/bash-completion/completions/quorvex-scan, share/zsh/vendor-completions/_quorvex-scan,
#   share/fish/vendor_completions.d/quorvex-scan.fish
#   share/doc/quorvex/copyright, changelog.gz

set(QUORVEX_INSTALL_PROGRAMDIR "lib/quorvex" CACHE STRING
    "Private folder for the window and its help page, relative to the prefix")
set(QUORVEX_APP_ID "example.korvanne.Quorvex")

# The deep-search decoding helper goes into the program folder; quorvex-scan looks for it
# there, relative to its own folder, so any prefix works.
file(RELATIVE_PATH quorvex_program_folder_from_bindir "/prefix/${CMAKE_INSTALL_BINDIR}"
     "/prefix/${QUORVEX_INSTALL_PROGRAMDIR}")
target_compile_definitions(quorvex_deep PRIVATE
                           QUORVEX_PROGRAM_FOLDER_FROM_BINDIR="${quorvex_program_folder_from_bindir}")
# A folder of its own, as in the build tree, where the programs look for it.
install(TARGETS quorvex_decode_helper RUNTIME DESTINATION ${QUORVEX_INSTALL_PROGRAMDIR}/deep)

if(TARGET quorvex)
  foreach(dir IN ITEMS CMAKE_INSTALL_BINDIR QUORVEX_INSTALL_PROGRAMDIR)
    if(IS_ABSOLUTE "${${dir}}")
      message(FATAL_ERROR "${dir} must be relative to the prefix, so the launcher link works "
                          "wherever the package is unpacked (it is '${${dir}}').")
    endif()
  endforeach()

  install(TARGETS quorvex RUNTIME DESTINATION ${QUORVEX_INSTALL_PROGRAMDIR})
  # The page is the same on every architecture; the window finds it from its own folder.
  install(FILES ${QUORVEX_HELP_PAGE} DESTINATION ${CMAKE_INSTALL_DATADIR}/quorvex)
  file(RELATIVE_PATH quorvex_data_from_programdir "/prefix/${QUORVEX_INSTALL_PROGRAMDIR}"
       "/prefix/${CMAKE_INSTALL_DATADIR}/quorvex")
  target_compile_definitions(quorvex_support PRIVATE
                             QUORVEX_DATA_FOLDER_FROM_PROGRAM_FOLDER="${quorvex_data_from_programdir}")

  # The launcher on the PATH: a relative link, so DESTDIR, cpack's staging folder and any
  # prefix all work. It replaces whatever an earlier rule put at that name.
  file(RELATIVE_PATH quorvex_launcher_target "/prefix/${CMAKE_INSTALL_BINDIR}"
       "/prefix/${QUORVEX_INSTALL_PROGRAMDIR}/quorvex")
  install(CODE "
    set(launcher_dir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${launcher_dir}\")
    file(REMOVE \"\${launcher_dir}/quorvex\")
    message(STATUS \"Installing: \${launcher_dir}/quorvex -> ${quorvex_launcher_target}\")
    file(CREATE_LINK \"${quorvex_launcher_target}\" \"\${launcher_dir}/quorvex\" SYMBOLIC)
  ")

  install(FILES ${PROJECT_SOURCE_DIR}/resources/support/quorvex.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications RENAME ${QUORVEX_APP_ID}.desktop)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/support/quorvex.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
  configure_file(${PROJECT_SOURCE_DIR}/resources/support/quorvex.metainfo.xml.in
                 ${PROJECT_BINARY_DIR}/${QUORVEX_APP_ID}.metainfo.xml @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${QUORVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()

# Manual pages and the changelog go into the package gzipped, as Debian wants them: -9 for
# the smallest file, -n so that neither a name nor a time stamp makes two builds differ. They
# are packed when the tree is configured, so that installing needs no build target of its own.
find_program(QUORVEX_GZIP gzip REQUIRED)
function(quorvex_install_gzipped source packed_name destination)
  set(configured "${PROJECT_BINARY_DIR}/packaged/${packed_name}")
  configure_file("${source}" "${configured}" @ONLY)
  execute_process(COMMAND "${QUORVEX_GZIP}" -9n -c "${configured}" OUTPUT_FILE "${configured}.gz"
                  COMMAND_ERROR_IS_FATAL ANY)
  install(FILES "${configured}.gz" DESTINATION "${destination}")
endfunction()

# The pages are German, as every text of the program is. They go to the place of untranslated
# pages, where man finds them in every locale: there is no other language to fall back to.
# quorvex-scan's page is made from its option table when it is built (src/cli), gzipped there.
install(FILES ${PROJECT_BINARY_DIR}/generated/quorvex-scan.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
if(TARGET quorvex)
  quorvex_install_gzipped(${PROJECT_SOURCE_DIR}/docs/man/quorvex.1.in quorvex.1 ${CMAKE_INSTALL_MANDIR}/man1)
endif()

# Completion of quorvex-scan's options, made from its option table when it is built. The
# window takes nothing but paths, which every shell completes by itself, so it needs none.
set(completion_sources ${PROJECT_BINARY_DIR}/generated/completion)
install(FILES ${completion_sources}/quorvex-scan.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME quorvex-scan)
install(FILES ${completion_sources}/_quorvex-scan DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
install(FILES ${completion_sources}/quorvex-scan.fish DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)

# The licence in Debian's machine-readable form, and the package's history.
set(QUORVEX_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/quorvex)
configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${PROJECT_BINARY_DIR}/packaged/copyright @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/packaged/copyright DESTINATION ${QUORVEX_DOC_DIR})
quorvex_install_gzipped(${PROJECT_SOURCE_DIR}/resources/debian/changelog.in changelog ${QUORVEX_DOC_DIR})

# A stripped program still carries the compiler's notes in .comment and .note, which only take
# room; Debian's own packaging tools remove them too. The programs' own install rules ran
# before these (they are added earlier), so the files are there.
if(TARGET quorvex)
  set(quorvex_stripped_programs "${CMAKE_INSTALL_BINDIR}/quorvex-scan;${QUORVEX_INSTALL_PROGRAMDIR}/quorvex")
else()
  set(quorvex_stripped_programs "${CMAKE_INSTALL_BINDIR}/quorvex-scan")
endif()
list(APPEND quorvex_stripped_programs "${QUORVEX_INSTALL_PROGRAMDIR}/deep/quorvex-decode")
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program IN ITEMS ${quorvex_stripped_programs})
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                              \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/\${program}\" COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()
")

# cpack -G DEB (run in the build folder) makes quorvex_<version>_<arch>.deb.
set(CPACK_PACKAGE_NAME quorvex)
set(CPACK_PACKAGE_VENDOR "Korvanne Software")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "E-Mail-Adressen aus beliebigen Dateien herausfiltern")
set(CPACK_PACKAGE_CONTACT "Korvanne Software <${QUORVEX_SUPPORT_MAIL}>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Korvanne Software <${QUORVEX_SUPPORT_MAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${QUORVEX_HOME_PAGE}")
# cpack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY in front as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Quorvex sammelt die E-Mail-Adressen aus Dateien und Ordnern, die man
auf seine Liste zieht, jede genau einmal und in Kleinbuchstaben. Zwei
Filter lassen nur Adressen mit einem bestimmten Text durch oder halten
sie fern; die Liste wird als Textdatei oder als CSV-Datei für den
Adressbuch-Import gesichert.
.
Der Befehl quorvex-scan tut dasselbe ohne Fenster.")

# Libraries the programs link come from dpkg-shlibdeps (dpkg-dev, which scripts/ensure-packages
# installs); cpack stops when it is missing rather than guess. What no linker sees is named:
# Qt's platform plugins, loaded at run time; the font the window is laid out for; Qt's German
# translations, which the window loads at its start.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/CPackProjectConfig.cmake)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation, qt6-translations-l10n")
# xdg-open starts the browser and mail program for help and links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")

include(CPack)
