# GoogleTest for the Windows build: Debian's googletest sources compiled with the MinGW
# toolchain, since the packaged libraries are Linux ones. Provides the same target names as
# find_package(GTest) does natively: GTest::gtest, GTest::gtest_main, GTest::gmock.
#
# GTest::gtest_main is built from our own main (tests/windows/TestMain.cpp), not from
# googletest's: under wine a crashed process exits 0 or 5 at random, so our main ends a
# crash with a fixed non-zero code and a crash can never pass for success.

set(LUMISECT_GOOGLETEST_SOURCE_DIR /usr/src/googletest CACHE PATH
    "GoogleTest sources to build for Windows (Debian package googletest)")
if(NOT EXISTS ${LUMISECT_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR
    "No GoogleTest sources in ${LUMISECT_GOOGLETEST_SOURCE_DIR}: install the Debian package "
    "googletest (tools/install-deps does).")
endif()

# The exit code of a test process that died of an unhandled exception (8 bits: wine cuts
# exit codes to that).
set(LUMISECT_TEST_CRASH_EXIT_CODE 86)

set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_build_tests OFF CACHE BOOL "" FORCE)
set(gtest_build_samples OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)

# Our directory-wide warning options (-Werror -Wconversion ...) are for our code; googletest
# brings its own flags. A subdirectory starts with its parent's COMPILE_OPTIONS, so hand it
# an empty list and restore ours afterwards. SYSTEM makes its headers system headers for
# us, so they raise no warnings in our tests either.
get_directory_property(lumisect_saved_compile_options COMPILE_OPTIONS)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
add_subdirectory(${LUMISECT_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
set_directory_properties(PROPERTIES COMPILE_OPTIONS "${lumisect_saved_compile_options}")

# googletest defines the GTest:: aliases itself. Its gtest_main target gets our main as its
# one source, held to our warning options, so that GTest::gtest_main means the same to every
# test executable here as natively, but with the crash handling.
set_property(TARGET gtest_main PROPERTY SOURCES ${CMAKE_CURRENT_LIST_DIR}/windows/TestMain.cpp)
target_compile_options(gtest_main PRIVATE ${lumisect_saved_compile_options})
target_compile_definitions(gtest_main PRIVATE
  LUMISECT_TEST_CRASH_EXIT_CODE=${LUMISECT_TEST_CRASH_EXIT_CODE})

include(GoogleTest)
