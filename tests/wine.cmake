# blatter.exe, cross-built, driven under wine in a pseudo-terminal and read through
# libvterm as the POSIX program is: configure with -DBLATTER_WINDOWS_PROGRAM=.../blatter.exe.
set(BLATTER_WINDOWS_PROGRAM "" CACHE FILEPATH "A cross-built blatter.exe to test under wine")
if(NOT BLATTER_WINDOWS_PROGRAM)
  return()
endif()
find_program(BLATTER_WINE NAMES wine wine64 PATHS /usr/lib/wine REQUIRED)
set(BLATTER_WINEPREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH "The wine prefix the tests run in")
# The cross build's test programs beside it: the crashing fixture and the console probe.
get_filename_component(windows_build ${BLATTER_WINDOWS_PROGRAM} DIRECTORY)
set(BLATTER_WINDOWS_TEST_PROGRAMS "${windows_build}/tests" CACHE PATH "The cross build's wine_fixture.exe and console_probe.exe")

add_executable(wine_tests e2e/wine_test.cpp)
target_link_libraries(wine_tests PRIVATE blatter_core test_support GTest::gtest_main)
target_compile_definitions(wine_tests PRIVATE WINE="${BLATTER_WINE}" WINE_PREFIX="${BLATTER_WINEPREFIX}"
                                              WINDOWS_PROGRAM="${BLATTER_WINDOWS_PROGRAM}"
                                              WINE_FIXTURE="${BLATTER_WINDOWS_TEST_PROGRAMS}/wine_fixture.exe"
                                              CONSOLE_PROBE="${BLATTER_WINDOWS_TEST_PROGRAMS}/console_probe.exe")
gtest_discover_tests(wine_tests DISCOVERY_TIMEOUT 60 PROPERTIES LABELS wine TIMEOUT 120)
