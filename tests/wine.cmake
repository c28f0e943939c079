# blatter.exe, cross-built, driven under wine in a pseudo-terminal and read through
# libvterm as the POSIX program is: configure with -DBLATTER_WINDOWS_PROGRAM=.../blatter.exe.
set(BLATTER_WINDOWS_PROGRAM "" CACHE FILEPATH "A cross-built blatter.exe to test under wine")
if(NOT BLATTER_WINDOWS_PROGRAM)
  return()
endif()
find_program(BLATTER_WINE NAMES wine wine64 PATHS /usr/lib/wine REQUIRED)
set(BLATTER_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the tests run in")

add_executable(wine_tests e2e/wine_test.cpp)
target_link_libraries(wine_tests PRIVATE blatter_core test_support GTest::gtest_main)
target_compile_definitions(wine_tests PRIVATE WINE="${BLATTER_WINE}" WINE_PREFIX="${BLATTER_WINEPREFIX}"
                                              WINDOWS_PROGRAM="${BLATTER_WINDOWS_PROGRAM}")
gtest_discover_tests(wine_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wine TIMEOUT 120)
