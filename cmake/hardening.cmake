# The distribution's hardening for the Linux builds: stack protector,
# fortified libc calls, read-only relocations and immediate binding (the
# executables are position-independent by the compiler's default, as
# dpkg-buildflags leaves them). Where dpkg-buildflags is installed its
# flags are taken, as a Debian package build takes them (hardening=+all);
# elsewhere the same set as Debian 12 gives. The optimisation level and the
# debug information stay the build type's, the file names the project's own
# (see the file prefix maps in CMakeLists.txt).
# The sanitizer builds turn this off (PORLANKA_HARDENING=OFF in their presets):
# fortified calls get in AddressSanitizer's way.
option(PORLANKA_HARDENING "Build with the distribution's hardening flags" ON)
if(NOT PORLANKA_HARDENING OR NOT PORLANKA_PLATFORM STREQUAL "linux")
  return()
endif()

set(PORLANKA_HARDENING_FALLBACK_COMPILE
    -fstack-protector-strong -Wformat -Werror=format-security -D_FORTIFY_SOURCE=2)
set(PORLANKA_HARDENING_FALLBACK_LINK -Wl,-z,relro -Wl,-z,now)

function(porlanka_dpkg_buildflags flag out)
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
            ${PORLANKA_DPKG_BUILDFLAGS} --get ${flag}
    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
    RESULT_VARIABLE failed)
  if(failed)
    set(value "")
  endif()
  separate_arguments(value UNIX_COMMAND "${value}")
  # What the build type and the project set themselves.
  list(FILTER value EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
  set(${out} ${value} PARENT_SCOPE)
endfunction()

find_program(PORLANKA_DPKG_BUILDFLAGS dpkg-buildflags)
mark_as_advanced(PORLANKA_DPKG_BUILDFLAGS)
if(PORLANKA_DPKG_BUILDFLAGS)
  porlanka_dpkg_buildflags(CPPFLAGS cppflags)
  porlanka_dpkg_buildflags(CXXFLAGS cxxflags)
  porlanka_dpkg_buildflags(LDFLAGS ldflags)
  set(compile ${cppflags} ${cxxflags})
  set(link ${ldflags})
endif()
if(NOT compile OR NOT link)
  set(compile ${PORLANKA_HARDENING_FALLBACK_COMPILE})
  set(link ${PORLANKA_HARDENING_FALLBACK_LINK})
endif()
list(JOIN compile " " shown_compile)
list(JOIN link " " shown_link)
message(STATUS "Hardening: ${shown_compile} ${shown_link}")
# The project's code is C++; the benchmarks' minimal C programs stay as a
# plain C program is built, the yardstick they are.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:${compile}>")
add_link_options("$<$<LINK_LANGUAGE:CXX>:${link}>")
