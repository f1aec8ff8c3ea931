# Installing zarv, and packing it: the Debian package on Linux
# (cpack -G DEB), the zip on Windows (cpack). Included by the top-level
# CMakeLists.txt once the zarv target exists.
include(GNUInstallDirs)
set(CPACK_PACKAGE_NAME zarv)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  # cpack -G ZIP builds zarv-<version>-win64.zip: zarv.exe, a README.txt
  # for Windows users and the licence, side by side, the text files with
  # the CR LF line ends of Windows (kept with LF in the repository).
  install(TARGETS zarv RUNTIME DESTINATION .)
  set(windows_text ${PROJECT_BINARY_DIR}/windows-text)
  configure_file(packaging/windows/README.txt ${windows_text}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(LICENSE ${windows_text}/LICENSE @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${windows_text}/README.txt ${windows_text}/LICENSE DESTINATION .)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  # The maintainer named in the Debian package; a packager gives their own.
  set(ZARV_MAINTAINER "zarv developers <zarv@localhost>" CACHE STRING
      "Maintainer of the Debian package, as \"Name <address>\"")

  # Compressed as Debian wants them, with no name or time inside, so that
  # two builds give the same bytes.
  set(doc_dir ${PROJECT_BINARY_DIR}/doc)
  configure_file(packaging/debian/changelog.in ${doc_dir}/changelog @ONLY)
  foreach(file man/zarv.1 ${doc_dir}/changelog)
    get_filename_component(name ${file} NAME)
    add_custom_command(OUTPUT ${doc_dir}/${name}.gz
      COMMAND gzip -9n -c ${file} > ${doc_dir}/${name}.gz
      DEPENDS ${file} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
  endforeach()
  add_custom_target(compressed_docs ALL DEPENDS ${doc_dir}/zarv.1.gz ${doc_dir}/changelog.gz)

  install(TARGETS zarv RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${doc_dir}/zarv.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${doc_dir}/changelog.gz packaging/debian/copyright
          DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Completion of zarv's words, where bash-completion and zsh look for it.
  install(FILES completions/zarv.bash
          DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME zarv)
  install(FILES completions/_zarv DESTINATION ${CMAKE_INSTALL_DATADIR}/zsh/vendor-completions)
  # lintian's overrides, each with its reason, for what is done on purpose.
  set(ZARV_STATIC_OVERRIDES "")
  if(ZARV_STATIC AND NOT ZARV_SANITIZE)
    string(CONCAT ZARV_STATIC_OVERRIDES
      "# zarv is linked fully static on purpose: for a command this small,\n"
      "# start-up is nearly all of a run, and a static binary starts several\n"
      "# times faster than one that loads the C++ runtime.\n"
      "statically-linked-binary [usr/bin/zarv]\n")
  endif()
  # The default address is no mailbox: zarv has no address of its own,
  # and no person is made up to own one. A packager's own address needs
  # no override.
  set(ZARV_ADDRESS_OVERRIDES "")
  if(ZARV_MAINTAINER STREQUAL "zarv developers <zarv@localhost>")
    string(CONCAT ZARV_ADDRESS_OVERRIDES
      "# The default maintainer address names no mailbox; a packager sets\n"
      "# ZARV_MAINTAINER to their own.\n"
      "bogus-mail-host Maintainer zarv@localhost\n"
      "bogus-mail-host-in-debian-changelog zarv@localhost *\n")
  endif()
  # The overrides belong to the Debian package alone: a plain cmake
  # --install leaves their component out, and cpack adds it.
  # The package zarv holds the command alone (the component of every
  # install rule that names none, and this one), not the library's
  # (cmake/packages.cmake).
  set(ZARV_DEB_PACKAGE zarv)
  if(NOT ZARV_STATIC_OVERRIDES STREQUAL "" OR NOT ZARV_ADDRESS_OVERRIDES STREQUAL "")
    configure_file(packaging/debian/lintian-overrides.in ${doc_dir}/lintian-overrides @ONLY)
    install(FILES ${doc_dir}/lintian-overrides DESTINATION share/lintian/overrides
            RENAME zarv COMPONENT lintian EXCLUDE_FROM_ALL)
    set(ZARV_DEB_ZARV_COMPONENTS Unspecified lintian)
  else()
    set(ZARV_DEB_ZARV_COMPONENTS Unspecified)
    file(REMOVE ${doc_dir}/lintian-overrides)
  endif()

  # cpack -G DEB builds zarv_<version>_<arch>.deb.
  set(CPACK_PACKAGE_CONTACT "${ZARV_MAINTAINER}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
      "positions, distances and bearings of Maidenhead locators")
  set(CPACK_PACKAGE_DESCRIPTION
      "zarv is a small console command for radio amateurs. Given one
Maidenhead grid locator such as IO91WM it prints the latitude and
longitude of the centre of its area; given two it prints a dated table
with both positions, the great-circle distance and the initial bearing
from each station towards the other, and with --long-path the long path
too. Distances are in kilometres, statute miles or nautical miles, on a
sphere, on the WGS84 ellipsoid or on a sphere of a radius given.
--locate gives the locator of a position. JSON and CSV are written for
scripts, GeoJSON and KML draw the answers on a map (--features chooses
which kinds, so that GIS tools take one geometry type). --batch answers
every line of the files it names or of standard input, or with
--columns (and --separator) the rows of a spreadsheet's CSV; --adif fills in
the DISTANCE of every contact of an ADIF log; --edi scores a contest's
EDI log (REG1TEST) by IARU Region 1's rule (or another, by --rule and
a band's --multiplier, each station once or as --repeats allows),
filling in, making anew or checking its points, and with --score gives
a log's score and squares band by band; --sun gives the sun's day at
a place and the greyline two stations share; and --within lists the
squares within a distance. --output=FILE writes the answer to a file,
replaced in one step, so that a log can be filled in place.
Completion for bash and zsh is included.")
  set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  # A static zarv needs no library at run time; a dynamic one takes its
  # dependencies from dpkg-shlibdeps.
  if(NOT ZARV_STATIC OR ZARV_SANITIZE)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  endif()
endif()

# include(CPack) comes last of all (cmake/packages.cmake), once the
# Python module is known to be built or not.
