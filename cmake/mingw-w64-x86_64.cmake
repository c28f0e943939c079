# Cross-builds the Windows console program with Debian's mingw-w64, POSIX thread
# variant (GoogleTest needs std::thread, which the win32 variant lacks). The
# programs link statically, so blatter.exe needs nothing beyond Windows itself.
# ctest runs the test programs under wine, each with the one wine prefix of the build.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(mingw_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_triple}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${mingw_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine package puts "wine" on the PATH, not "wine64".
find_program(BLATTER_WINE NAMES wine wine64 PATHS /usr/lib/wine)
set(BLATTER_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the tests run in")
# The prefix is named in the command itself: a test that starts with a cleared
# environment would otherwise make a new prefix of its own, and leave its server behind.
if(BLATTER_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${BLATTER_WINEPREFIX} WINEDEBUG=-all ${BLATTER_WINE})
endif()
