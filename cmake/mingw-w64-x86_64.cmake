# Cross-compiles for 64-bit Windows with Debian's mingw-w64 (posix threads) and runs the programs
# under wine. The "mingw" preset uses it for the Qt-free code:
#   cmake --preset mingw && cmake --build --preset mingw && ctest --preset mingw
# and tools/qt_windows.sh for Qt itself; the "windows" preset chain-loads it from Qt's own
# qt.toolchain.cmake (tools/ci_windows.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ORV_MINGW_TRIPLE x86_64-w64-mingw32)

find_program(ORV_MINGW_CXX NAMES ${ORV_MINGW_TRIPLE}-g++-posix REQUIRED)
find_program(ORV_MINGW_CC NAMES ${ORV_MINGW_TRIPLE}-gcc-posix REQUIRED)
find_program(ORV_MINGW_WINDRES NAMES ${ORV_MINGW_TRIPLE}-windres REQUIRED)
set(CMAKE_CXX_COMPILER ${ORV_MINGW_CXX})
set(CMAKE_C_COMPILER ${ORV_MINGW_CC})
set(CMAKE_RC_COMPILER ${ORV_MINGW_WINDRES})

# Libraries and headers come from the mingw sysroot only; programs (code generators) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${ORV_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Link the C and C++ runtimes and winpthread statically, so that the .exe files run under wine (and
# on a Windows machine) without any mingw DLL beside them. Qt's DLLs, built with this file by
# tools/qt_windows.sh, load those runtimes as DLLs (cmake/WindowsRuntime.cmake ships them).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package installs the 64-bit loader as /usr/lib/wine/wine64; the "wine" wrapper
# script (package wine) picks it when no 32-bit wine is installed, but prints a hint each time.
find_program(ORV_WINE NAMES wine64 wine HINTS /usr/lib/wine NO_CACHE)
if(ORV_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${ORV_WINE})
else()
    message(WARNING "wine not found: the Windows test programs can be built but not run here")
endif()
