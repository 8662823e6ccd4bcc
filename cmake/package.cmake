# The Debian package: `cpack -G DEB` in the build folder packs what the
# install rules put under /usr (the program in bin/), together with the
# manual page and the documents Debian asks of every package.
include(GNUInstallDirs)
set(PORLANKA_PACKAGE porlanka-v2)  # Debian names are lower case

# Debian installs manual pages and changelogs compressed, without a time stamp.
function(porlanka_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND gzip -9nc ${source} > ${output}
    DEPENDS ${source} VERBATIM)
endfunction()
set(manual ${CMAKE_BINARY_DIR}/package/Porlanka_V2.1.gz)
set(changelog ${CMAKE_BINARY_DIR}/package/changelog.gz)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
porlanka_gzip(${PROJECT_SOURCE_DIR}/package/Porlanka_V2.1 ${manual})
porlanka_gzip(${PROJECT_SOURCE_DIR}/package/changelog ${changelog})
add_custom_target(package_documents ALL DEPENDS ${manual} ${changelog})

install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
set(docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PORLANKA_PACKAGE})
install(FILES ${changelog} ${PROJECT_SOURCE_DIR}/package/copyright
              ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/adat.txt
        DESTINATION ${docdir})
# The program keeps its debug information: the error stop names the routines
# on the call chain from it.
install(FILES ${PROJECT_SOURCE_DIR}/package/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PORLANKA_PACKAGE})

set(CPACK_PACKAGE_NAME ${PORLANKA_PACKAGE})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Porlanka_V2 maintainers <maintainers@users.noreply.c-seed-db02f0aa.example>")
# The first line is the synopsis.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "small 0/1 knapsack solver on a text page\n"
  "Porlanka_V2 reads a small 0/1 knapsack instance (at most 10 items,\n"
  "capacity at most 10) from a data file named at its prompt, shows it on a\n"
  "text page, finds the largest total value of items that fit together by\n"
  "dynamic programming and writes the result to a file. Its texts are\n"
  "Hungarian; it runs in the usual terminals and in line mode.")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # the C library's version, from dpkg-shlibdeps
set(CPACK_STRIP_FILES OFF)
include(CPack)
