# Two Debian packages from the install rules (`cd build && cpack`): `peelora`, the game (component
# game), and `peelora-server`, the backend with its systemd unit and system user (components server
# and service). Library dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peelora)
set(CPACK_PACKAGE_VENDOR Tollbeck)
set(CPACK_PACKAGE_CONTACT "Tollbeck <peelora@tollbeck.com>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description below starts with its own synopsis; CPack would put the project's
# description in front of both unless the summary is left at its built-in default.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_NAME} built using CMake")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_COMPONENTS_ALL game server service)
set(CPACK_COMPONENT_GAME_GROUP peelora)
set(CPACK_COMPONENT_SERVER_GROUP peelora-server)
set(CPACK_COMPONENT_SERVICE_GROUP peelora-server)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

set(CPACK_DEBIAN_PEELORA_PACKAGE_NAME peelora)
# Not "games": Debian keeps that section for programs in /usr/games, and ours are in bin/.
set(CPACK_DEBIAN_PEELORA_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PEELORA_DESCRIPTION "picture-guessing scratch-card game
Each round hides a picture under a scratch card: the less of the card is
scratched away, the more points are kept; then the player picks what the
picture shows from four options. The game starts its own backend in-process
when no backend address is given.")

set(CPACK_DEBIAN_PEELORA-SERVER_PACKAGE_NAME peelora-server)
set(CPACK_DEBIAN_PEELORA-SERVER_PACKAGE_SECTION net)
# systemd-sysusers makes the service's user in the maintainer script; the console's charts are
# drawn by the system's chart library, served from /usr/share/javascript/chart.js.
set(CPACK_DEBIAN_PEELORA-SERVER_PACKAGE_DEPENDS "systemd | systemd-standalone-sysusers, libjs-chart.js")
set(CPACK_DEBIAN_PEELORA-SERVER_DESCRIPTION "game backend of the Peelora picture-guessing game
The backend's callable functions over HTTP, remote configuration, analytics and
crash intake and picture hosting, on SQLite or PostgreSQL, run as a systemd
service under its own system user with its state in /var/lib/peelora-server.")
set(CPACK_DEBIAN_PEELORA-SERVER_PACKAGE_CONTROL_EXTRA
  ${PROJECT_SOURCE_DIR}/packaging/debian/postinst
  ${PROJECT_SOURCE_DIR}/packaging/debian/prerm
  ${PROJECT_SOURCE_DIR}/packaging/debian/postrm
  ${PROJECT_SOURCE_DIR}/packaging/debian/conffiles)

include(CPack)
