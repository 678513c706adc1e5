# cmake --install: the programs in bin/, the manual page in share/man/man1/,
# the README, the guarantees in full, the JSON format and the demo board as
# examples in share/doc/tnbul/.
# cpack -G DEB makes a Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS tnbul RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tnbul-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tnbul-boardwriter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The manual pages go in compressed, as Debian's policy asks (-n: no name or
# time in the header, so the same page gives the same bytes).
set(tnbul_pages tnbul tnbul-view tnbul-boardwriter)
find_program(TNBUL_GZIP gzip REQUIRED)
set(tnbul_compressed_pages)
foreach(page IN LISTS tnbul_pages)
  set(compressed ${CMAKE_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${TNBUL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/doc/${page}.1 > ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/doc/${page}.1
    VERBATIM)
  list(APPEND tnbul_compressed_pages ${compressed})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${tnbul_compressed_pages})
install(FILES ${tnbul_compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The README with the guarantees in full that it links to, the JSON format of --json, the licence
# in Debian's form, the native package's changelog and the board writer's description format.
# (The developer's pages in doc/ -- layout, testing, performance -- need the sources: not installed.)
configure_file(${CMAKE_SOURCE_DIR}/doc/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog
               @ONLY)
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND ${TNBUL_GZIP} -9n -c ${CMAKE_BINARY_DIR}/debian/changelog >
          ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/doc/guarantees.md
              ${CMAKE_SOURCE_DIR}/doc/json.md
              ${CMAKE_SOURCE_DIR}/doc/debian/copyright
              ${CMAKE_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
# A static tnbul is deliberate, and so are static programs of a build that
# links everything statically (the 64-bit ARM one); lintian is told so
# (Debian's way, an override file named after the package). A build that
# links tnbul dynamically (Debug, the sanitizers) ships the same file:
# lintian then only notes the override as unused.
set(tnbul_static_programs tnbul)
if(" ${CMAKE_EXE_LINKER_FLAGS} " MATCHES " -static ")
  list(APPEND tnbul_static_programs tnbul-view tnbul-boardwriter)
endif()
file(READ ${CMAKE_SOURCE_DIR}/doc/debian/lintian-overrides tnbul_overrides)
foreach(program IN LISTS tnbul_static_programs)
  string(APPEND tnbul_overrides "tnbul: statically-linked-binary [usr/bin/${program}]\n")
endforeach()
file(WRITE ${CMAKE_BINARY_DIR}/debian/lintian-overrides "${tnbul_overrides}")
install(FILES ${CMAKE_BINARY_DIR}/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME tnbul)
install(FILES ${CMAKE_SOURCE_DIR}/tools/boardwriter/FORMAT.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The demo board, ready to copy and run: DEMO.CFG names BOARD\ and the
# templates relative to the directory it runs in.
set(tnbul_examples ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/demo/DEMO.CFG ${CMAKE_SOURCE_DIR}/demo/board.txt
        DESTINATION ${tnbul_examples})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/TEMPLATES/ DESTINATION ${tnbul_examples}/TEMPLATES
        FILES_MATCHING PATTERN "*.TPL")
# The bulletins' directory, which DEMO.CFG names: empty until the demo runs.
install(DIRECTORY DESTINATION ${tnbul_examples}/BULLETIN)
# A crontab line and systemd units for a nightly --strict run, with the
# directory tnbul is installed in (known only when installing: cpack installs
# with a prefix of its own).
install(
  CODE "
  set(bindir \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  set(tnbul_bindir \"\${bindir}\")
  if(bindir STREQUAL /usr/bin OR bindir STREQUAL /bin)
    set(tnbul_path /usr/bin:/bin)
  else()
    set(tnbul_path \"\${bindir}:/usr/bin:/bin\")
  endif()
  foreach(example tnbul.crontab tnbul.service tnbul.timer tnbul-mail@.service)
    set(to \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${tnbul_examples}/\${example}\")
    message(STATUS \"Installing: \${to}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/doc/examples/\${example}.in\" \"\${to}\" @ONLY)
  endforeach()
  ")
install(FILES ${CMAKE_BINARY_DIR}/demo/BOARD/TARNOVEL.DAT ${CMAKE_BINARY_DIR}/demo/BOARD/USERS.DAT
              ${CMAKE_BINARY_DIR}/demo/BOARD/CONFRENC.DAT
        DESTINATION ${tnbul_examples}/BOARD)

# Everything the rules above install, built without the tests (scripts/dist.sh
# packs the cross builds with this).
add_custom_target(release DEPENDS tnbul tnbul-view tnbul-boardwriter manual_pages changelog demo)

set(CPACK_PACKAGE_NAME tnbul)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top users bulletins for a Tarnovel board")
# One string: a CMake list would join its parts with ";". Lines of the
# extended description stay under 80 characters.
set(CPACK_PACKAGE_DESCRIPTION
    "tnbul reads a Tarnovel board's files (TARNOVEL.DAT, USERS.DAT and\n\
CONFRENC.DAT), ranks the users in nine top-50 tables and writes bulletins\n\
from templates. It never changes the board's files.")
set(CPACK_PACKAGE_CONTACT "tnbul maintainers <tnbul@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs need, found by dpkg-shlibdeps in the programs
# themselves (tnbul links its C++ runtime in; only the C library stays).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# The cross build for 64-bit ARM names its own architecture (dpkg on the
# build machine would say amd64) and, linked statically, needs no library.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL Linux AND CMAKE_SYSTEM_PROCESSOR STREQUAL
                                                                   aarch64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()
include(CPack)
