set(KWO_WARNINGS -Wall -Wextra -Werror)
# GCC 12 at -O3 reports -Wrestrict and the -Wstringop-* family inside
# libstdc++'s own string and vector code on sizes it cannot bound (known
# false positives); keep the warnings visible but not fatal there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND KWO_WARNINGS -Wno-error=restrict -Wno-error=stringop-overflow -Wno-error=stringop-overread
       -Wno-error=array-bounds)
endif()
if(KWO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

function(kwo_add_folder dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# kwo_library(<name> SOURCES ... DEPS ... [PRIVATE_DEPS ...])
# One library per folder. DEPS are public (their headers appear in ours);
# PRIVATE_DEPS stay inside. Headers are included as "folder/File.h" from src/.
function(kwo_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${A_DEPS} PRIVATE ${A_PRIVATE_DEPS})
  if(KWO_DEV_BUILD)
    target_compile_definitions(${name} PUBLIC KWO_DEV_BUILD=1)
  endif()
endfunction()

# kwo_test(<name> SOURCES ... DEPS ...): one GoogleTest program per test folder.
function(kwo_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gmock GTest::gtest_main)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# kwo_executable(<name> SOURCES ... DEPS ...)
function(kwo_executable name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${KWO_WARNINGS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()
