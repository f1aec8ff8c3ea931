# cmake -DSHLIBDEPS=dpkg-shlibdeps -DLIBRARY=FILE -DOUTPUT=FILE -P shlibdeps.cmake
# writes to OUTPUT the packages the shared library FILE needs, as
# dpkg-shlibdeps finds them ("libc6 (>= 2.34), ..."). dpkg-shlibdeps runs
# where a debian/control is, so it is given an empty one beside OUTPUT.
get_filename_component(dir "${OUTPUT}" DIRECTORY)
set(work "${dir}/shlibdeps")
file(MAKE_DIRECTORY "${work}/debian")
file(WRITE "${work}/debian/control" "")
execute_process(COMMAND "${SHLIBDEPS}" -O "-e${LIBRARY}"
                WORKING_DIRECTORY "${work}"
                OUTPUT_VARIABLE found ERROR_VARIABLE errors RESULT_VARIABLE status
                OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT status EQUAL 0 OR NOT found MATCHES "^shlibs:Depends=")
  message(FATAL_ERROR "dpkg-shlibdeps on ${LIBRARY}: ${errors}")
endif()
string(REGEX REPLACE "^shlibs:Depends=" "" depends "${found}")
file(WRITE "${OUTPUT}" "${depends}\n")
