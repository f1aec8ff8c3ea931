# The packages cpack makes, and CPack itself. Included by the top-level
# CMakeLists.txt last of all, once every install rule is made and the
# Python module is known to be built or not.
if(NOT WIN32)
  # cpack -G DEB makes a package of each part, from the install rules'
  # components: zarv (the command alone, as before the library came),
  # libzarv1 (libzarv.so.1), libzarv-dev (what a program is built against)
  # and python3-zarv (the Python module). Each holds a copyright, a
  # changelog and, where the default maintainer is kept, lintian's
  # overrides of its own, in components that cmake --install leaves out.
  set(deb_dir ${PROJECT_BINARY_DIR}/deb)
  set(zarv_packages zarv libzarv1 libzarv-dev)
  set(CPACK_COMPONENT_LIBZARV_GROUP libzarv1)
  set(CPACK_COMPONENT_LIBZARV-DEV_GROUP libzarv-dev)
  if(TARGET zarv_python)
    list(APPEND zarv_packages python3-zarv)
  else()
    message(STATUS "No Debian package python3-zarv: the Python module is not built")
  endif()
  foreach(component IN LISTS ZARV_DEB_ZARV_COMPONENTS)
    string(TOUPPER ${component} upper)
    set(CPACK_COMPONENT_${upper}_GROUP zarv)
  endforeach()
  set(CPACK_COMPONENTS_ALL ${ZARV_DEB_ZARV_COMPONENTS} libzarv libzarv-dev)
  foreach(package IN LISTS zarv_packages)
    string(TOUPPER ${package} upper)
    set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
    if(package STREQUAL "zarv")
      continue()
    endif()
    install(FILES ${doc_dir}/changelog.gz packaging/debian/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
            COMPONENT deb-${package} EXCLUDE_FROM_ALL)
    if(NOT ZARV_ADDRESS_OVERRIDES STREQUAL "")
      set(ZARV_DEB_PACKAGE ${package})
      set(ZARV_STATIC_OVERRIDES "")
      configure_file(packaging/debian/lintian-overrides.in ${deb_dir}/${package}/lintian-overrides @ONLY)
      install(FILES ${deb_dir}/${package}/lintian-overrides DESTINATION share/lintian/overrides
              RENAME ${package} COMPONENT deb-${package} EXCLUDE_FROM_ALL)
    endif()
    set(CPACK_COMPONENT_DEB-${upper}_GROUP ${package})
    list(APPEND CPACK_COMPONENTS_ALL deb-${package})
  endforeach()
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};ALL;/")

  # CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of every
  # package's description unless it is CPack's default; so it is, and each
  # description begins with its own package's summary.
  set(CPACK_DEBIAN_ZARV_DESCRIPTION
      "${CPACK_PACKAGE_DESCRIPTION_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${CMAKE_PROJECT_NAME} built using CMake")
  set(zarv_library_text "libzarv gives C and C++ programs the arithmetic of the zarv command
for Maidenhead grid locators: a locator's centre and area, the locator
of a position, the short and long path between two locators on a
sphere or on the WGS84 ellipsoid, a contest contact's points by IARU
Region 1's rule or another, and the sun's day at a place. Every number
is, bit for bit, the one the command gives.")
  set(CPACK_DEBIAN_LIBZARV1_DESCRIPTION
      "library for Maidenhead locators, distances and bearings\n${zarv_library_text}
This package holds the shared library, libzarv.so.1.")
  set(CPACK_DEBIAN_LIBZARV-DEV_DESCRIPTION
      "library for Maidenhead locators, distances and bearings - development files\n${zarv_library_text}
This package holds what a program is built against: the header zarv.h,
the static library, the files of pkg-config and of CMake's find_package,
and the manual page zarv(3).")
  set(CPACK_DEBIAN_PYTHON3-ZARV_DESCRIPTION
      "Python 3 module for Maidenhead locators, distances and bearings
The module zarv gives Python the functions of libzarv, the arithmetic
of the zarv command for Maidenhead grid locators: positions, the
locator of a position, paths and distances, contest points and the
sun's day. Each takes one value or an array-like (a list, a NumPy
array, a pandas Series) and answers in kind; every number is, bit for
bit, the one the command gives.")

  set(CPACK_DEBIAN_LIBZARV1_PACKAGE_SECTION libs)
  set(CPACK_DEBIAN_LIBZARV-DEV_PACKAGE_SECTION libdevel)
  set(CPACK_DEBIAN_PYTHON3-ZARV_PACKAGE_SECTION python)
  set(CPACK_DEBIAN_LIBZARV-DEV_PACKAGE_DEPENDS "libzarv1 (= ${PROJECT_VERSION})")

  # libzarv1: its shlibs and its symbols (packaging/debian/libzarv1.symbols,
  # each name with the version that brought it), and the trigger that runs
  # ldconfig once dpkg is done. CPack's own dpkg-shlibdeps would add
  # maintainer scripts that call ldconfig themselves, which lintian warns
  # of: the library's dependencies are found as it is built instead, and
  # read by cpack (cpack-options.cmake).
  set(CPACK_DEBIAN_LIBZARV1_PACKAGE_SHLIBDEPS OFF)
  set(CPACK_DEBIAN_LIBZARV-DEV_PACKAGE_SHLIBDEPS OFF)
  file(WRITE ${deb_dir}/libzarv1/shlibs "libzarv 1 libzarv1 (>= ${PROJECT_VERSION})\n")
  file(WRITE ${deb_dir}/libzarv1/triggers "activate-noawait ldconfig\n")
  configure_file(packaging/debian/libzarv1.symbols ${deb_dir}/libzarv1/symbols COPYONLY)
  set(CPACK_DEBIAN_LIBZARV1_PACKAGE_CONTROL_EXTRA
      ${deb_dir}/libzarv1/shlibs ${deb_dir}/libzarv1/symbols ${deb_dir}/libzarv1/triggers)
  set(CPACK_DEBIAN_LIBZARV1_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
  set(ZARV_LIBZARV1_DEPENDS ${deb_dir}/libzarv1/depends)
  find_program(ZARV_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(ZARV_DPKG_SHLIBDEPS)
    add_custom_command(OUTPUT ${ZARV_LIBZARV1_DEPENDS}
      COMMAND ${CMAKE_COMMAND} -DSHLIBDEPS=${ZARV_DPKG_SHLIBDEPS}
              -DLIBRARY=$<TARGET_FILE:zarv_shared> -DOUTPUT=${ZARV_LIBZARV1_DEPENDS}
              -P ${PROJECT_SOURCE_DIR}/packaging/debian/shlibdeps.cmake
      DEPENDS zarv_shared ${PROJECT_SOURCE_DIR}/packaging/debian/shlibdeps.cmake VERBATIM)
    add_custom_target(libzarv1_depends ALL DEPENDS ${ZARV_LIBZARV1_DEPENDS})
  endif()

  # python3-zarv: the module is built for one Python (its file's name says
  # which), and answers arrays with NumPy's; its libraries' dependencies
  # come from dpkg-shlibdeps, which finds libzarv.so.1 in the build.
  if(TARGET zarv_python)
    string(REPLACE "." ";" python_version "${ZARV_PYTHON_ABI}")
    list(GET python_version 0 python_major)
    list(GET python_version 1 python_minor)
    math(EXPR python_next "${python_minor} + 1")
    set(CPACK_DEBIAN_PYTHON3-ZARV_PACKAGE_DEPENDS
        "libzarv1 (= ${PROJECT_VERSION}), python3 (>= ${ZARV_PYTHON_ABI}~), python3 (<< ${python_major}.${python_next}), python3-numpy")
    set(CPACK_DEBIAN_PYTHON3-ZARV_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
  endif()
endif()

# Two builds of one commit give the same package, .deb or zip: its times
# are the commit's, unless SOURCE_DATE_EPOCH says otherwise.
set(ZARV_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
if(ZARV_SOURCE_DATE_EPOCH STREQUAL "")
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                  OUTPUT_VARIABLE ZARV_SOURCE_DATE_EPOCH
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
configure_file(packaging/cpack-options.cmake.in ${PROJECT_BINARY_DIR}/cpack-options.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/cpack-options.cmake)
include(CPack)
