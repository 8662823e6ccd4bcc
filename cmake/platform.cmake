# Chooses the platform folder under runtime/platform and the libraries it needs.
# Only this choice differs between platforms; the layers above are the same.
if(WIN32)
  set(PORLANKA_PLATFORM windows)
else()
  set(PORLANKA_PLATFORM linux)
endif()

if(PORLANKA_PLATFORM STREQUAL "linux")
  # GCC's libbacktrace reads the program's own debug information on an error
  # stop. It ships with the compiler (libgcc-dev), beside libgcc.
  execute_process(
    COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libbacktrace.a
    OUTPUT_VARIABLE PORLANKA_LIBBACKTRACE
    OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${PORLANKA_LIBBACKTRACE}" OR NOT EXISTS "${PORLANKA_LIBBACKTRACE}")
    # clang does not know GCC's file; take the one of the system's GCC.
    file(GLOB PORLANKA_LIBBACKTRACE_CANDIDATES /usr/lib/gcc/*/*/libbacktrace.a)
    list(SORT PORLANKA_LIBBACKTRACE_CANDIDATES)
    list(POP_BACK PORLANKA_LIBBACKTRACE_CANDIDATES PORLANKA_LIBBACKTRACE)
  endif()
  if(NOT PORLANKA_LIBBACKTRACE)
    message(FATAL_ERROR "libbacktrace.a not found: apt-get install libgcc-12-dev")
  endif()
  get_filename_component(PORLANKA_LIBBACKTRACE_DIR "${PORLANKA_LIBBACKTRACE}" DIRECTORY)
  add_library(backtrace_lib STATIC IMPORTED)
  set_target_properties(backtrace_lib PROPERTIES
    IMPORTED_LOCATION "${PORLANKA_LIBBACKTRACE}"
    INTERFACE_INCLUDE_DIRECTORIES "${PORLANKA_LIBBACKTRACE_DIR}/include")
endif()
