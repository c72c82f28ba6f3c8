# The program as a desktop application: its id, icon, menu entry, AppStream data, man page and install
# layout. Included from app/CMakeLists.txt (the icon resource belongs to the quorvex target).
include(GNUInstallDirs)

# One reverse-DNS id names the desktop entry, the metainfo, the icon and the running program.
set(QUORVEX_APP_ID org.quorvex.Quorvex)
set(QX_DESKTOP_DIR ${CMAKE_CURRENT_SOURCE_DIR}/desktop)
set(QX_DESKTOP_OUT ${CMAKE_CURRENT_BINARY_DIR}/desktop)
target_compile_definitions(quorvex PRIVATE QX_APP_ID="${QUORVEX_APP_ID}")

# PNG renderings of the icon, made from the SVG at build time.
find_program(QX_RSVG_CONVERT rsvg-convert REQUIRED)
set(QX_ICON_SVG ${QX_DESKTOP_DIR}/${QUORVEX_APP_ID}.svg)
set(QX_ICON_PNGS)
foreach(size 16 32 48 256)
  set(png ${QX_DESKTOP_OUT}/icons/${size}x${size}/${QUORVEX_APP_ID}.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QX_DESKTOP_OUT}/icons/${size}x${size}
    COMMAND ${QX_RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${QX_ICON_SVG}
    DEPENDS ${QX_ICON_SVG}
    COMMENT "Rendering the ${size}x${size} application icon"
    VERBATIM)
  list(APPEND QX_ICON_PNGS ${png})
endforeach()
# The same renderings inside the program: the window icon when the icon theme does not have it.
qt_add_resources(quorvex quorvex_appicon PREFIX /appicon BASE ${QX_DESKTOP_OUT}/icons FILES ${QX_ICON_PNGS})

# The man page and the package's changelog, compressed as Debian keeps them.
set(QX_MAN_GZ ${QX_DESKTOP_OUT}/quorvex.1.gz)
add_custom_command(OUTPUT ${QX_MAN_GZ}
  COMMAND sh -c "gzip -9n -c '${QX_DESKTOP_DIR}/quorvex.1' > '${QX_MAN_GZ}'"
  DEPENDS ${QX_DESKTOP_DIR}/quorvex.1
  VERBATIM)
set(QX_CHANGELOG_GZ ${QX_DESKTOP_OUT}/changelog.gz)
add_custom_command(OUTPUT ${QX_CHANGELOG_GZ}
  COMMAND sh -c "gzip -9n -c '${QX_DESKTOP_DIR}/changelog' > '${QX_CHANGELOG_GZ}'"
  DEPENDS ${QX_DESKTOP_DIR}/changelog
  VERBATIM)
add_custom_target(quorvex_docs ALL DEPENDS ${QX_MAN_GZ} ${QX_CHANGELOG_GZ})
# The changelog's first entry is the release being built.
file(STRINGS ${QX_DESKTOP_DIR}/changelog QX_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT QX_CHANGELOG_TOP MATCHES "^quorvex \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "app/desktop/changelog: the first entry is not version ${PROJECT_VERSION}")
endif()

# The release in the AppStream data is this version, dated by SOURCE_DATE_EPOCH when a build sets it.
string(TIMESTAMP QUORVEX_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${QX_DESKTOP_DIR}/${QUORVEX_APP_ID}.metainfo.xml.in
               ${QX_DESKTOP_OUT}/${QUORVEX_APP_ID}.metainfo.xml @ONLY)

install(FILES ${QX_DESKTOP_DIR}/${QUORVEX_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QX_DESKTOP_OUT}/${QUORVEX_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${QX_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 32 48 256)
  install(FILES ${QX_DESKTOP_OUT}/icons/${size}x${size}/${QUORVEX_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${QX_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${QX_DESKTOP_DIR}/copyright ${QX_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvex)

# The installed program: an install into a staging prefix starts there offscreen on a fresh data folder,
# and the desktop entry and the AppStream data pass their validators.
add_test(NAME Install.StagedProgramStartsAndValidates
         COMMAND Python3::Interpreter ${PROJECT_SOURCE_DIR}/scripts/install_check.py
                 --build ${PROJECT_BINARY_DIR} --app-id ${QUORVEX_APP_ID})
set_tests_properties(Install.StagedProgramStartsAndValidates PROPERTIES LABELS "shell;install" TIMEOUT 600)
