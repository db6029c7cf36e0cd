# The install (cmake --install, and the Debian package cpack -G DEB makes from the same rules):
#
#   <prefix>/lib/mrvt/          the program folder: the client, its workers and backends, which it
#                               finds beside itself, the skin, Share/, the stand-in lobby and table
#                               server with the web folder tools/run.sh serves; never written to
#   <prefix>/games/mrvt         the launcher, a link to the client
#   <prefix>/share/applications/, share/mime/packages/, share/icons/hicolor/
#                               the replay files' opener, their MIME type and the icons, where the
#                               desktop looks for them
#
# A plain install brings the desktop's databases of its data folder up to date; a staged one (a
# DESTDIR, as a package is made) leaves that to the system's triggers.

set(MRVT_PROGRAM_DIR lib/mrvt)
set(built ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})

install(TARGETS mrvt mrvt-page-worker mrvt-picture-worker tableserver lobbystub RUNTIME DESTINATION ${MRVT_PROGRAM_DIR})
install(TARGETS platform_sound_plugin platform_web_plugin platform_picture_plugin LIBRARY DESTINATION ${MRVT_PROGRAM_DIR})
# What the skin generator draws (the folders also hold what runs from the build folder write: the
# lobby's domain list, replays, logs), and the web folder's pages.
install(DIRECTORY ${built}/skins DESTINATION ${MRVT_PROGRAM_DIR})
install(DIRECTORY ${built}/Share/Image DESTINATION ${MRVT_PROGRAM_DIR}/Share)
install(DIRECTORY ${built}/web DESTINATION ${MRVT_PROGRAM_DIR})

file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/install)
file(CREATE_LINK ../${MRVT_PROGRAM_DIR}/mrvt ${CMAKE_BINARY_DIR}/install/mrvt SYMBOLIC)
install(FILES ${CMAKE_BINARY_DIR}/install/mrvt DESTINATION games)

install(FILES ${built}/Share/Image/common/gameicon.png DESTINATION share/icons/hicolor/48x48/apps RENAME mrvt.png)
install(FILES ${built}/Share/Image/common/replayico.png DESTINATION share/icons/hicolor/48x48/mimetypes
        RENAME application-x-lqreplay.png)

# The desktop's updaters of the system's own folders, as the client looks them up.
find_program(MRVT_UPDATE_MIME update-mime-database PATHS /usr/bin /bin NO_DEFAULT_PATH)
find_program(MRVT_UPDATE_DESKTOP update-desktop-database PATHS /usr/bin /bin NO_DEFAULT_PATH)
install(CODE "set(desktopfiles \"$<TARGET_FILE:desktopfiles>\")
set(update_mime \"${MRVT_UPDATE_MIME}\")
set(update_desktop \"${MRVT_UPDATE_DESKTOP}\")")
install(CODE [[
  # The entry names the launcher where the install puts it for good, the files go where it is staged.
  cmake_path(ABSOLUTE_PATH CMAKE_INSTALL_PREFIX NORMALIZE OUTPUT_VARIABLE prefix)
  set(data "$ENV{DESTDIR}${prefix}/share")
  message(STATUS "Writing the replay files' type: ${data}/mime/packages, ${data}/applications")
  execute_process(COMMAND "${desktopfiles}" --opener "${prefix}/games/mrvt" --icon mrvt --data "${data}"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "the replay files' type could not be written")
  endif()
  if("$ENV{DESTDIR}" STREQUAL "")
    if(update_mime)
      execute_process(COMMAND "${update_mime}" "${data}/mime")
    endif()
    if(update_desktop)
      execute_process(COMMAND "${update_desktop}" "${data}/applications")
    endif()
  endif()
]])

# The Debian package: the shared libraries the programs need (dpkg-shlibdeps) and the packages of
# tools/debian-packages.txt marked "runtime" (the fonts, the sound font, the openers).
file(STRINGS ${PROJECT_SOURCE_DIR}/tools/debian-packages.txt package_lines REGEX "#[ ]*runtime")
set(runtime_packages "")
foreach(line ${package_lines})
  string(REGEX REPLACE "#.*" "" name "${line}")
  string(STRIP "${name}" name)
  if(name)
    list(APPEND runtime_packages ${name})
  endif()
endforeach()
list(JOIN runtime_packages ", " runtime_depends)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mrvt)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "mrvt developers <mrvt@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "client of a five-player card game with two decks")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# A player's package: the programs without their debugging information.
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${runtime_depends}")
include(CPack)
