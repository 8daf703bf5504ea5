# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: Korvanne Software
# Installing Quorvex like a desktop program, and the Debian package.
#
# Layout below the prefix:
#   lib/quorvex/quorvex          the window, with its help page index.htm beside it
#   bin/quorvex                  -> ../lib/quorvex/quorvex (the program finds its folder
#                                   through /proc/self/exe, which resolves the link)
#   bin/quorvex-scan             the command (installed by src/cli)
#   share/applications/<id>.desktop, share/metainfo/<id>.metainfo.xml,
#   share/icons/hicolor/scalable/apps/quorvex.svg

set(QUORVEX_INSTALL_PROGRAMDIR "lib/quorvex" CACHE STRING
    "Private folder for the window and its help page, relative to the prefix")
set(QUORVEX_APP_ID "example.korvanne.Quorvex")

if(TARGET quorvex)
  foreach(dir IN ITEMS CMAKE_INSTALL_BINDIR QUORVEX_INSTALL_PROGRAMDIR)
    if(IS_ABSOLUTE "${${dir}}")
      message(FATAL_ERROR "${dir} must be relative to the prefix, so the launcher link works "
                          "wherever the package is unpacked (it is '${${dir}}').")
    endif()
  endforeach()

  install(TARGETS quorvex RUNTIME DESTINATION ${QUORVEX_INSTALL_PROGRAMDIR})
  install(FILES ${QUORVEX_HELP_PAGE} DESTINATION ${QUORVEX_INSTALL_PROGRAMDIR})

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
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "E-Mail-Adressen aus beliebigen Dateien herausfiltern
Quorvex sammelt die E-Mail-Adressen aus Dateien und Ordnern, die man auf seine
Liste zieht, jede genau einmal und in Kleinbuchstaben. Zwei Filter lassen nur
Adressen mit einem bestimmten Text durch oder halten sie fern; die Liste wird
als Textdatei oder als CSV-Datei für den Adressbuch-Import gesichert.
.
Der Befehl quorvex-scan tut dasselbe ohne Fenster.")

# Libraries the programs link come from dpkg-shlibdeps where it is installed (dpkg-dev);
# Qt's platform plugins are loaded at run time and no linker sees them, so they are named.
find_program(QUORVEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(QUORVEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1, libqt6core6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6widgets6 (>= 6.4), qt6-qpa-plugins")
endif()
# xdg-open starts the browser and mail program for help and links.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, hicolor-icon-theme")

include(CPack)
