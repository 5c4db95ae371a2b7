# Sources are found by folder so that adding a file never touches a shared build file.

# selvor_glob(<out-var> <dir>...): every .cpp/.c under the folders, recursively.
function(selvor_glob out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# selvor_library(<name> DIRS <dir>... [EXCLUDE <regex>] [PUBLIC <lib>...] [PRIVATE <lib>...])
function(selvor_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;PUBLIC;PRIVATE" ${ARGN})
  selvor_glob(srcs ${ARG_DIRS})
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(NOT srcs)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${stub} "// ${name} has no sources yet.\n")
    set(srcs ${stub})
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(${name} PRIVATE ${SELVOR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# selvor_test(<name> DIRS <dir>... LIBS <lib>... [ENV <VAR=value>...])
# One GoogleTest executable, its cases discovered by CTest when the tests run.
function(selvor_test name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;ENV" ${ARGN})
  selvor_glob(srcs ${ARG_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${SELVOR_WARNINGS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  # Beside the checkout, or one level further up for a worktree under /work/wt.
  set(shared_fixtures ${CMAKE_SOURCE_DIR}/../shared/fixtures)
  if(NOT IS_DIRECTORY ${shared_fixtures} AND IS_DIRECTORY ${CMAKE_SOURCE_DIR}/../../shared/fixtures)
    set(shared_fixtures ${CMAKE_SOURCE_DIR}/../../shared/fixtures)
  endif()
  target_compile_definitions(${name} PRIVATE
    SELVOR_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SELVOR_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures"
    SELVOR_SHARED_FIXTURES_DIR="${shared_fixtures}"
    SELVOR_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
