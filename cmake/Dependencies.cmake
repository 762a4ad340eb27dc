# Every library comes from Debian's packages (tools/setup.sh); nothing is downloaded at build time.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/WebDependencies.cmake)
  return()
endif()
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

pkg_check_modules(SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(SDL2_IMAGE REQUIRED IMPORTED_TARGET SDL2_image)
pkg_check_modules(SDL2_TTF REQUIRED IMPORTED_TARGET SDL2_ttf)
pkg_check_modules(SDL2_MIXER REQUIRED IMPORTED_TARGET SDL2_mixer)
# Screenshots are written with libpng directly, to choose a fast compression level.
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(Boost 1.74 REQUIRED)
pkg_check_modules(PQXX REQUIRED IMPORTED_TARGET libpqxx)
find_package(CLI11 2.1 REQUIRED)
# Unicode: normalisation, case folding and confusable skeletons of user names on the server;
# case mapping by the current locale's rules on the client (the first letter of a name or an answer).
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET icu-uc icu-i18n)

# Playing needs neither: without them the build leaves the tests or benchmarks out and says so.
if(PEELORA_TESTS)
  find_package(GTest QUIET)
  if(NOT GTest_FOUND)
    message(STATUS "GoogleTest not found: building without the tests (bash tools/setup.sh test installs it)")
    set(PEELORA_TESTS OFF)
  endif()
endif()
if(PEELORA_BENCH)
  find_package(benchmark QUIET)
  if(NOT benchmark_FOUND)
    message(STATUS "Google Benchmark not found: building without the benchmarks (bash tools/setup.sh test)")
    set(PEELORA_BENCH OFF)
  endif()
endif()
