# GeographicLib, for geodesics on the WGS84 ellipsoid: Debian's static
# library (libgeographiclib-dev) on Linux; for Windows, which Debian does
# not build it for, the one cmake/geographiclib-mingw.sh builds from
# Debian's source package into the build tree. Target: zarv_geographiclib.
if(WIN32)
  set(ZARV_GEOGRAPHICLIB_WINDOWS ${PROJECT_BINARY_DIR}/geographiclib CACHE PATH
      "GeographicLib built for Windows by cmake/geographiclib-mingw.sh")
  set(geographiclib_include ${ZARV_GEOGRAPHICLIB_WINDOWS}/include)
  set(geographiclib_library ${ZARV_GEOGRAPHICLIB_WINDOWS}/lib/libGeographicLib.a)
  if(NOT EXISTS ${geographiclib_library})
    message(FATAL_ERROR "zarv.exe needs GeographicLib built for Windows: run cmake/geographiclib-mingw.sh")
  endif()
else()
  find_path(geographiclib_include GeographicLib/Geodesic.hpp)
  # The static library, so that zarv loads nothing it does not need.
  find_library(geographiclib_library NAMES libGeographicLib.a GeographicLib)
  if(NOT geographiclib_include OR NOT geographiclib_library)
    message(FATAL_ERROR "zarv needs GeographicLib: install Debian's libgeographiclib-dev")
  endif()
endif()
add_library(zarv_geographiclib INTERFACE IMPORTED)
target_include_directories(zarv_geographiclib SYSTEM INTERFACE ${geographiclib_include})
target_link_libraries(zarv_geographiclib INTERFACE ${geographiclib_library})
