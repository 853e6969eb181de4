set(KWO_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports -Wrestrict and the -Wstringop-* family inside
# libstdc++'s own string and vector code on sizes it cannot bound (known
# false positives); keep the warnings visible but not fatal there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KWO_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=stringop-overread
       -Wno-error=array-bounds)
endif()
if(KWO_SANITIZE)
  # -O1 is the level the sanitizers are made for: unoptimised pixel loops
  # (camera models, QR frames, blurs) made the sanitizer suite several times
  # slower than the checks need, and -O1 keeps every report exact. GCC's
  # flow analysis misreads the address sanitizer's instrumentation of moved
  # std::optional<std::string> as "maybe uninitialized"; the normal build
  # keeps that warning fatal.
  add_compile_options(-O1 -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# kwo_add_folder(<dir> [OPTIONAL]): a listed folder must exist; only a test
# folder may be missing (a library without tests of its own yet).
function(kwo_add_folder dir)
  cmake_parse_arguments(A "OPTIONAL" "" "" ${ARGN})
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  elseif(NOT A_OPTIONAL)
    message(FATAL_ERROR "${dir} is listed but has no CMakeLists.txt")
  endif()
endfunction()

# Every folder under src/ with a CMakeLists.txt must be in the folder list,
# so a new folder cannot drop out of the build (and its tests with it).
function(kwo_check_folders_listed)
  file(GLOB_RECURSE lists RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src/*/CMakeLists.txt)
  foreach(list IN LISTS lists)
    get_filename_component(dir ${list} DIRECTORY)
    if(NOT dir IN_LIST KWO_FOLDERS)
      message(FATAL_ERROR "${dir} has a CMakeLists.txt but is not in KWO_FOLDERS (CMakeLists.txt)")
    endif()
  endforeach()
endfunction()

# A target links only to targets that exist when it is declared: folders are
# added lowest layer first, so a dependency that is not there yet is either
# misspelt or a link sideways or up, and stops the configure instead of
# dropping the target or leaving a bare -l flag to the linker.
function(kwo_require_deps owner)
  foreach(dep IN LISTS ARGN)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "${owner} depends on ${dep}, which is not a target declared before it")
    endif()
  endforeach()
endfunction()

# kwo_library(<name> SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# One library per folder. DEPS are public (their headers appear in ours);
# PRIVATE_DEPS stay inside. Headers are included as "folder/File.h" from src/.
function(kwo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  kwo_require_deps(${name} ${A_DEPS} ${A_PRIVATE_DEPS})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  kwo_unity(${name})
  if(KWO_DEV_BUILD)
    target_compile_definitions(${name} PUBLIC KWO_DEV_BUILD=1)
  endif()
endfunction()

# Libraries, programs and test programs are compiled in batches of their
# sources (one translation unit per batch): parsing the shared headers
# (GoogleTest, the scene and UI headers) and emitting their inline code once
# per batch instead of once per file saves about half the compile time, most
# of all under the sanitizers. Files of one batch share a namespace scope, so
# names at file scope (also in anonymous namespaces) must differ between the
# files of one target. -DKWO_UNITY=OFF compiles file by file (quicker while
# editing one file).
option(KWO_UNITY "Compile targets in batches of sources" ON)
set(KWO_UNITY_BATCH 8 CACHE STRING "Sources per batch")
# Targets whose files still define the same file-scope names; they compile
# file by file until the names are distinct.
set(KWO_NO_UNITY
  kwo_gallery kwo_platform_device kwo_platform_render kwo_platform_scene kwo_store kwo_app_scene kwo_screens_devices)
function(kwo_unity target)
  if(KWO_UNITY AND NOT target IN_LIST KWO_NO_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${KWO_UNITY_BATCH})
    # GCC takes every source but the batch file for a header and warns of a
    # type from an anonymous namespace in a class (coroutine frames too),
    # which in a source of its own is no fault.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# kwo_test(<name> SOURCES ... DEPS ...): one GoogleTest program per test folder.
function(kwo_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  kwo_require_deps(${name} ${A_DEPS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  kwo_unity(${name})
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# kwo_executable(<name> SOURCES ... DEPS ...)
function(kwo_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  kwo_require_deps(${name} ${A_DEPS})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  kwo_unity(${name})
endfunction()
