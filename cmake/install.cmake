# cmake --install: the programs in bin/, the manual page in share/man/man1/,
# the README and the demo board as examples in share/doc/tnbul/.
# cpack -G DEB makes a Debian package of the same files.
include(GNUInstallDirs)

install(TARGETS tnbul RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tnbul-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET tnbul-boardwriter)
  install(TARGETS tnbul-boardwriter RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/doc/tnbul.1 ${CMAKE_SOURCE_DIR}/doc/tnbul-view.1
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The demo board, ready to copy and run: DEMO.CFG names BOARD\ and the
# templates relative to the directory it runs in.
set(tnbul_examples ${CMAKE_INSTALL_DOCDIR}/examples)
install(FILES ${CMAKE_SOURCE_DIR}/demo/DEMO.CFG ${CMAKE_SOURCE_DIR}/demo/board.txt
        DESTINATION ${tnbul_examples})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/demo/TEMPLATES/ DESTINATION ${tnbul_examples}/TEMPLATES
        FILES_MATCHING PATTERN "*.TPL")
if(TARGET demo)
  install(FILES ${CMAKE_BINARY_DIR}/demo/BOARD/TARNOVEL.DAT ${CMAKE_BINARY_DIR}/demo/BOARD/USERS.DAT
                ${CMAKE_BINARY_DIR}/demo/BOARD/CONFRENC.DAT
          DESTINATION ${tnbul_examples}/BOARD)
endif()

set(CPACK_PACKAGE_NAME tnbul)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top users bulletins for a Tarnovel board")
set(CPACK_PACKAGE_DESCRIPTION
    "tnbul reads a Tarnovel board's files (TARNOVEL.DAT, USERS.DAT, CONFRENC.DAT), ranks the\n"
    " users in nine top-50 tables and writes bulletins from templates. It never changes the\n"
    " board's files.")
set(CPACK_PACKAGE_CONTACT "tnbul maintainers <tnbul@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C++ runtime of the compiler that built it (g++ 12 on Debian 12).
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libstdc++6 (>= 12), libgcc-s1")
# The cross build for 64-bit ARM names its own architecture (dpkg on the
# build machine would say amd64) and, linked statically, needs no library.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL Linux AND CMAKE_SYSTEM_PROCESSOR STREQUAL
                                                                   aarch64)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "")
endif()
include(CPack)
