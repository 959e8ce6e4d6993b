# What the Debian package holds beyond the programs, in the form Debian's
# policy asks for (lintian checks it): man pages and the changelog compressed
# with gzip -9n (no name or time stamp, so that the bytes are the same every
# build), a machine-readable copyright file, the bash completions, and the
# one lintian override that the package needs (see the file).

find_program(ROMPACK_GZIP gzip REQUIRED)
set(ROMPACK_DEB_DIR ${CMAKE_BINARY_DIR}/deb)
file(MAKE_DIRECTORY ${ROMPACK_DEB_DIR})

# The man pages carry the version of this project, from its one place: the
# pages in docs/ are templates (docs/*.1.in), to read as they are built:
# man -l build/release/deb/rompack.1
set(compressed)
foreach(page rompack.1 romdir.1)
  configure_file(docs/${page}.in ${ROMPACK_DEB_DIR}/${page} @ONLY)
  list(APPEND compressed ${ROMPACK_DEB_DIR}/${page}.gz)
endforeach()
configure_file(cmake/debian/changelog ${ROMPACK_DEB_DIR}/changelog.Debian COPYONLY)
list(APPEND compressed ${ROMPACK_DEB_DIR}/changelog.Debian.gz)
foreach(file ${compressed})
  string(REGEX REPLACE "\\.gz$" "" source ${file})
  add_custom_command(OUTPUT ${file}
    COMMAND ${ROMPACK_GZIP} -9nkf ${source}
    DEPENDS ${source}
    VERBATIM)
endforeach()
add_custom_target(deb_files ALL DEPENDS ${compressed})

# The licence in the machine-readable form: its text indented by one space,
# a blank line written as " .".
file(READ LICENSE licence)
string(REGEX REPLACE "\n+$" "" licence "${licence}")
string(REGEX REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REGEX REPLACE "\n" "\n " licence "${licence}")
file(WRITE ${ROMPACK_DEB_DIR}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: rompack
Upstream-Contact: the rompack developers <rompack@users.noreply.invalid>

Files: *
Copyright: 2026 the rompack developers
License: Expat
 ${licence}
")

install(FILES ${ROMPACK_DEB_DIR}/rompack.1.gz ${ROMPACK_DEB_DIR}/romdir.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES README.md ${ROMPACK_DEB_DIR}/changelog.Debian.gz ${ROMPACK_DEB_DIR}/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The manual that the README points to, as it points to it (docs/...).
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md"
        PATTERN "*.png" PATTERN completion EXCLUDE)
install(FILES docs/completion/rompack docs/completion/romdir
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
        RENAME rompack)

set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION
"rompack reads one list file, checks every name and size, and packs up to 32
or 64 program files into one 256 KiB (mode M048) or 512 KiB (mode M049) ROM
image for 8-bit machines, each file on a 4096-byte boundary, with a directory
of 8+3 entries at the image's end. A run that fails leaves every file as it
was.
.
romdir lists and checks such images, compares one with the image a list file
gives, and extracts the programs with a list file that rebuilds the image
byte for byte.")
