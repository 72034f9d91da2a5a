# Where `cmake --install` and the Debian package put the program. Both executables go to one
# folder of their own, the prefix itself (/opt/capcheque unless another is given: see the top
# CMakeLists.txt), with links to them in /usr/bin. The program reads config.ini from its own
# folder; there it is a link to /etc/capcheque/config.ini, the package's conffile. The desktop
# entry and the icon go where desktop menus look for them. The package's scripts (debian/) make
# the operators' group, the data folder /var/lib/capcheque and, at the first installation, the
# empty database there.
set(CAP_XDG_DATA_DIR /usr/share CACHE STRING
    "Folder of the desktop entry and icon (absolute, or relative to the prefix)")

install(TARGETS capcheque capdb RUNTIME DESTINATION .)
# The operator's manual, which F1 opens, in docs/ beside the program.
include(${PROJECT_SOURCE_DIR}/docs/manual/manual.cmake)
install(FILES ${CAP_MANUAL_PAGES} DESTINATION docs/manual)
install(FILES ${CAP_MANUAL_IMAGES} DESTINATION docs/screens)
set(_links ${CMAKE_BINARY_DIR}/packaging/links)
file(MAKE_DIRECTORY ${_links})
file(CREATE_LINK /etc/capcheque/config.ini ${_links}/config.ini SYMBOLIC)
install(FILES ${_links}/config.ini DESTINATION .)
foreach(_exe capcheque capdb)
  file(CREATE_LINK ${CMAKE_INSTALL_PREFIX}/${_exe} ${_links}/${_exe} SYMBOLIC)
  install(FILES ${_links}/${_exe} DESTINATION /usr/bin)
endforeach()
# The configuration may hold a database password: only root writes it and only its group (the
# operators') reads it. An existing one is never overwritten by `cmake --install`; the package
# always carries it, and dpkg keeps the administrator's version on an upgrade.
install(CODE "
  set(_conf \"\$ENV{DESTDIR}/etc/capcheque/config.ini\")
  if(NOT EXISTS \"\${_conf}\" OR DEFINED ENV{DESTDIR})
    file(INSTALL ${CMAKE_CURRENT_LIST_DIR}/config.ini DESTINATION /etc/capcheque
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ)
  endif()")
configure_file(${CMAKE_CURRENT_LIST_DIR}/capcheque.desktop.in
               ${CMAKE_BINARY_DIR}/packaging/capcheque.desktop @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/packaging/capcheque.desktop
        DESTINATION ${CAP_XDG_DATA_DIR}/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/capcheque.svg
        DESTINATION ${CAP_XDG_DATA_DIR}/icons/hicolor/scalable/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME capcheque)
# The project's version; scripts/package.sh --versao gives another to cpack.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Sistema de captura de cheques")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Captura de cheques, arquivos para o banco, pagamento de salários e listagens")
set(CPACK_PACKAGE_CONTACT "suporte@capcheque.invalid")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_STRIP_FILES ON)
# The libraries the executables link (Qt, SQLite, libpq, libsodium) are found by dpkg-shlibdeps; Qt's
# platform plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# passwd gives groupadd to the installation script; the database's own tools serve the
# administrator's backups and checks.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n, passwd")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "postgresql-client, sqlite3")
set(_control)
foreach(_script preinst postinst postrm)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/${_script}.in
                 ${CMAKE_BINARY_DIR}/packaging/debian/${_script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  list(APPEND _control ${CMAKE_BINARY_DIR}/packaging/debian/${_script})
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_control} ${CMAKE_CURRENT_LIST_DIR}/debian/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
