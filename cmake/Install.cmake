# Install rules. `cmake --install build --prefix PREFIX` puts the programs in PREFIX/bin and their
# files in PREFIX/share/peelora (assets, catalogue) and PREFIX/share/peelora-server (catalogue,
# the console's pages; the console's chart library is the system's, Debian's libjs-chart.js);
# the programs find them relative to themselves, so the install can be moved. Build the catalogue
# first (`cmake --build build --target catalogue`).
#
# Components: `game` and `server` are relocatable; `service` holds the files at fixed system
# places (/etc, the systemd unit) and is left out of a plain install; the Debian packages take it.
include(GNUInstallDirs)

set(PEELORA_RELEASE_DATE 2026-12-24)
set(PEELORA_RELEASE_DATE_RFC2822 "Thu, 24 Dec 2026 00:00:00 +0000")
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(generated_dir ${CMAKE_BINARY_DIR}/generated/packaging)
set(catalogue_build_dir ${CMAKE_BINARY_DIR}/catalogue)

configure_file(${packaging_dir}/com.tollbeck.peelora.metainfo.xml.in
               ${generated_dir}/com.tollbeck.peelora.metainfo.xml @ONLY)

# Each package's changelog and copyright, as Debian keeps them in /usr/share/doc/<package>/.
foreach(package IN ITEMS peelora peelora-server)
  set(PACKAGE ${package})
  configure_file(${packaging_dir}/changelog.in ${generated_dir}/${package}/changelog @ONLY)
  execute_process(COMMAND gzip -n -9 -f ${generated_dir}/${package}/changelog)
endforeach()

# The game.
install(TARGETS peelora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/peelora/assets COMPONENT game
        PATTERN src EXCLUDE PATTERN hicolor EXCLUDE)
install(DIRECTORY ${catalogue_build_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/peelora/catalogue COMPONENT game
        PATTERN catalogue.stamp EXCLUDE)
install(FILES ${packaging_dir}/com.tollbeck.peelora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
install(FILES ${generated_dir}/com.tollbeck.peelora.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/Icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
        COMPONENT game)
install(FILES ${packaging_dir}/copyright ${generated_dir}/peelora/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/peelora COMPONENT game)

# The backend.
install(TARGETS peelora-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
install(DIRECTORY ${catalogue_build_dir}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/peelora-server/catalogue
        COMPONENT server PATTERN catalogue.stamp EXCLUDE)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/server/web/console/ DESTINATION ${CMAKE_INSTALL_DATADIR}/peelora-server/console
        COMPONENT server)
install(FILES ${packaging_dir}/copyright ${generated_dir}/peelora-server/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/peelora-server COMPONENT server)

# The backend as a system service.
install(FILES ${packaging_dir}/peelora-server.conf DESTINATION /etc/peelora-server COMPONENT service EXCLUDE_FROM_ALL)
install(FILES ${packaging_dir}/peelora-server.service DESTINATION /lib/systemd/system
        COMPONENT service EXCLUDE_FROM_ALL)
install(FILES ${packaging_dir}/sysusers.conf DESTINATION lib/sysusers.d
        RENAME peelora-server.conf COMPONENT service EXCLUDE_FROM_ALL)
