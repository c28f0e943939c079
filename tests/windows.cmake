# The test program of the Windows build: the shared logic's tests and the Windows
# backend's own. Cross-built, ctest runs it under wine.
if(CMAKE_CROSSCOMPILING)
  # Debian's libgtest-dev ships GoogleTest's sources: built here with the cross compiler.
  set(BLATTER_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest's sources, for a cross build")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(CMAKE_POLICY_DEFAULT_CMP0069 NEW)
  add_subdirectory(${BLATTER_GTEST_SOURCE} googletest EXCLUDE_FROM_ALL SYSTEM)
  # Its warnings are GoogleTest's own; without link-time optimisation they do not
  # come back when the tests link.
  foreach(target gtest gtest_main)
    target_compile_options(${target} PRIVATE -w)
    set_target_properties(${target} PROPERTIES INTERPROCEDURAL_OPTIMIZATION OFF)
  endforeach()
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

add_executable(unit_tests
  platform/cp437_test.cpp
  platform/memory_test.cpp
  platform/console_test.cpp
  viewer/navigation_test.cpp
  ${windows_logic_tests}
  platform/windows/backend_test.cpp
)
target_link_libraries(unit_tests PRIVATE blatter_core GTest::gtest_main)
# Listed when the tests run, not when they are built: under wine that is where wine belongs.
gtest_discover_tests(unit_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)

# Windows programs for the end-to-end tests under wine: a test build of the console
# handling that crashes on request, and a probe that watches the console from outside.
add_executable(wine_fixture e2e/wine_fixture.cpp)
target_link_libraries(wine_fixture PRIVATE blatter_core)
add_executable(console_probe e2e/console_probe.cpp)
target_include_directories(console_probe PRIVATE ${PROJECT_SOURCE_DIR}/src)
target_compile_options(console_probe PRIVATE -municode)
target_link_options(console_probe PRIVATE -municode)
