# Chooses the platform folder under runtime/platform and the libraries it needs.
# Only this choice differs between platforms; the layers above are the same.
if(WIN32)
  set(PORLANKA_PLATFORM windows)
else()
  set(PORLANKA_PLATFORM linux)
endif()

if(PORLANKA_PLATFORM STREQUAL "windows")
  # The resource compiler (windres) builds the program's manifest in.
  enable_language(RC)
  # The binutils that read the executables' debug information for their
  # code tables (cmake/make-code-table.sh), and the folder in front of the
  # project's own file names in what they report: the compile folder as the
  # build names it (see the file prefix maps in CMakeLists.txt).
  string(REGEX REPLACE "g\\+\\+(-posix)?$" "" PORLANKA_TOOL_PREFIX "${CMAKE_CXX_COMPILER}")
  set(PORLANKA_SOURCE_NAME_ROOT .)
endif()

if(PORLANKA_PLATFORM STREQUAL "windows" AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  # Built here, run here: under Wine, in one prefix inside the build folder.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${PROJECT_SOURCE_DIR}/scripts/wine-run ${CMAKE_BINARY_DIR}/wineprefix)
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
    string(REGEX MATCH "^[0-9]+" PORLANKA_GCC_MAJOR "${CMAKE_CXX_COMPILER_VERSION}")
    message(FATAL_ERROR "libbacktrace.a not found: apt-get install libgcc-${PORLANKA_GCC_MAJOR}-dev")
  endif()
  get_filename_component(PORLANKA_LIBBACKTRACE_DIR "${PORLANKA_LIBBACKTRACE}" DIRECTORY)
  add_library(backtrace_lib STATIC IMPORTED)
  set_target_properties(backtrace_lib PROPERTIES
    IMPORTED_LOCATION "${PORLANKA_LIBBACKTRACE}"
    INTERFACE_INCLUDE_DIRECTORIES "${PORLANKA_LIBBACKTRACE_DIR}/include")
endif()

# porlanka_executable(NAME SOURCES source... LIBRARIES library...): an
# executable whose error stops name routines and lines. On Linux the error
# stop reads the executable's own debug information. On Windows the build
# links the executable once without a code table, makes the table from that
# link's debug information, and links the same objects again with the table;
# the second link must leave the code where it was, which is checked.
function(porlanka_executable name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;LIBRARIES")
  if(NOT PORLANKA_PLATFORM STREQUAL "windows")
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
    return()
  endif()
  set(make_table ${PROJECT_SOURCE_DIR}/cmake/make-code-table.sh)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/${name}_code_table.cpp)
  add_library(${name}_objects OBJECT ${ARG_SOURCES})
  target_link_libraries(${name}_objects PRIVATE ${ARG_LIBRARIES})
  add_executable(${name}_untabled $<TARGET_OBJECTS:${name}_objects>)
  target_link_libraries(${name}_untabled PRIVATE ${ARG_LIBRARIES})
  set_target_properties(${name}_untabled PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/untabled)
  add_custom_command(OUTPUT ${table}
    COMMAND ${make_table} ${PORLANKA_TOOL_PREFIX} $<TARGET_FILE:${name}_untabled>
            ${PORLANKA_SOURCE_NAME_ROOT} ${table}
    DEPENDS ${name}_untabled ${make_table}
    COMMENT "Code table of ${name}" VERBATIM)
  add_executable(${name} $<TARGET_OBJECTS:${name}_objects> ${table})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${make_table} --check ${PORLANKA_TOOL_PREFIX} $<TARGET_FILE:${name}>
            ${PORLANKA_SOURCE_NAME_ROOT} ${table}
    VERBATIM)
endfunction()
