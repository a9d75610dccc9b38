# "make package": a Debian package of the installed program. The executables go
# to /usr/bin; the templates, the help and the initial database to
# /usr/share/quor, from where each user's folder ~/.local/share/quor is made.
include(GNUInstallDirs)

install(TARGETS quor quor-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/rpt/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quor/RPT
        PATTERN "src" EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/quor/Help)

# The initial database is made afresh for the package, never taken from the
# build's program folder, which may hold the data of someone trying the program.
set(QUOR_INITIAL_DB ${CMAKE_BINARY_DIR}/package/ZYDB.dat)
add_custom_command(OUTPUT ${QUOR_INITIAL_DB}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${QUOR_INITIAL_DB}
  COMMAND $<TARGET_FILE:quor-newdb> ${QUOR_INITIAL_DB}
  DEPENDS quor-newdb ${PROJECT_SOURCE_DIR}/src/data/schema.sql ${PROJECT_SOURCE_DIR}/src/data/seed.sql
  COMMENT "Initial database for the package"
  VERBATIM)
add_custom_target(initial_database ALL DEPENDS ${QUOR_INITIAL_DB})
install(FILES ${QUOR_INITIAL_DB} DESTINATION ${CMAKE_INSTALL_DATADIR}/quor/DB
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/quor.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quor.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 48 128 256)
  install(FILES ${PROJECT_SOURCE_DIR}/packaging/icons/quor-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME quor.png)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wage slips for small employers (工资条制作打印软件)")
set(CPACK_PACKAGE_DESCRIPTION "Monthly wage records with formulas and income tax, printed wage sheets and \
slips, receipt-printer slips and one Excel slip per employee sent by e-mail. Simplified Chinese.")
set(CPACK_PACKAGE_CONTACT "QUOR <quor@example.com>")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so no library dependency names them: the SQLite driver,
# the platform plugins of the desktop, Qt's Chinese texts of standard dialogs,
# and the libraries opened by their SONAME when a command first needs them
# (libpq.so.5 for a server, libcurl.so.4 for mail, libgsf-1.so.114 for .xls).
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6sql6-sqlite, libqt6sql6-psql, qt6-qpa-plugins, qt6-translations-l10n, libpq5, libcurl4, libgsf-1-114")
include(CPack)
