# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 (the posix
# thread model: g++-mingw-w64-x86-64-posix). Executables are linked
# statically, so each .exe runs on its own; tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(PORLANKA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${PORLANKA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PORLANKA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${PORLANKA_MINGW_PREFIX}-windres)
set(CMAKE_AR ${PORLANKA_MINGW_PREFIX}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${PORLANKA_MINGW_PREFIX}-ranlib CACHE FILEPATH "")

set(CMAKE_FIND_ROOT_PATH /usr/${PORLANKA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run-time libraries and winpthreads inside the executable;
# no link time in the header, so that the same sources link to the same bytes.
# The header asks for Windows 8 (6.2), the first with GetCurrentThreadStackLimits:
# an older Windows refuses the executable with its own message.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--no-insert-timestamp \
-Wl,--major-os-version,6 -Wl,--minor-os-version,2 \
-Wl,--major-subsystem-version,6 -Wl,--minor-subsystem-version,2")
