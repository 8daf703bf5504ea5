# Builds the Debian package of an already built tree, unpacks it into a temporary root and
# checks that everything an installed desktop program needs is where it belongs.
#   cmake -DBINARY_DIR=<build> -DWORK_DIR=<scratch> -DAPP_ID=<id> -DVERSION=<x.y.z> -P check_deb_package.cmake

foreach(var IN ITEMS BINARY_DIR WORK_DIR APP_ID VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_deb_package: ${var} not given")
  endif()
endforeach()

set(failures "")
macro(expect condition what)
  if(NOT (${condition}))
    list(APPEND failures "${what}")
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
expect("control MATCHES \"Package: quorvex\n\"" "package name is not quorvex:\n${control}")
expect("control MATCHES \"Version: ${VERSION}\n\"" "package version is not ${VERSION}:\n${control}")
foreach(dependency IN ITEMS libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins libc6)
  expect("control MATCHES \"${dependency}\"" "Depends lacks ${dependency}:\n${control}")
endforeach()

set(root "${WORK_DIR}/root")
run(${DPKG_DEB} -x "${debs}" "${root}")
set(usr "${root}/usr")

# The window and its help page together in the private program folder.
expect("EXISTS \"${usr}/lib/quorvex/quorvex\" AND NOT IS_SYMLINK \"${usr}/lib/quorvex/quorvex\""
       "usr/lib/quorvex/quorvex is missing")
expect("EXISTS \"${usr}/lib/quorvex/index.htm\"" "the help page is not beside the program")

# The launcher on the PATH leads there, relatively, so it works in any root.
expect("IS_SYMLINK \"${usr}/bin/quorvex\"" "usr/bin/quorvex is no link")
if(IS_SYMLINK "${usr}/bin/quorvex")
  file(READ_SYMLINK "${usr}/bin/quorvex" launcher_target)
  expect("launcher_target STREQUAL \"../lib/quorvex/quorvex\""
         "usr/bin/quorvex points to '${launcher_target}' instead of ../lib/quorvex/quorvex")
endif()
expect("EXISTS \"${usr}/bin/quorvex-scan\" AND NOT IS_SYMLINK \"${usr}/bin/quorvex-scan\"" "usr/bin/quorvex-scan is missing")

set(desktop "${usr}/share/applications/${APP_ID}.desktop")
set(icon "${usr}/share/icons/hicolor/scalable/apps/quorvex.svg")
set(metainfo "${usr}/share/metainfo/${APP_ID}.metainfo.xml")
foreach(file IN ITEMS "${desktop}" "${icon}" "${metainfo}")
  expect("EXISTS \"${file}\"" "missing: ${file}")
endforeach()
if(EXISTS "${desktop}")
  file(READ "${desktop}" entry)
  foreach(line IN ITEMS "Exec=quorvex\n" "Icon=quorvex\n" "Categories=Utility;Office;\n" "Type=Application\n")
    string(FIND "${entry}" "${line}" at)
    expect("at GREATER -1" "the desktop file lacks '${line}'")
  endforeach()
endif()

# The packaged command runs and reports the packaged version.
execute_process(COMMAND "${usr}/bin/quorvex-scan" --version RESULT_VARIABLE scan_result OUTPUT_VARIABLE scan_out)
expect("scan_result EQUAL 0 AND scan_out STREQUAL \"quorvex-scan ${VERSION}\n\""
       "the packaged quorvex-scan --version gave ${scan_result}: '${scan_out}'")

# Stricter checks where the tools are installed; neither is required.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE AND EXISTS "${desktop}")
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${desktop}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  expect("result EQUAL 0" "desktop-file-validate: ${out}")
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI AND EXISTS "${metainfo}")
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net "${metainfo}" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  expect("result EQUAL 0" "appstreamcli validate: ${out}")
endif()

if(failures)
  list(JOIN failures "\n  " shown)
  message(FATAL_ERROR "The Debian package is not as it should be:\n  ${shown}")
endif()
message(STATUS "Package ${debs} checked.")
