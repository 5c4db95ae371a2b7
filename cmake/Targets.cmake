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

# selvor_library(<name> DIRS <dir>... [ROOTS <dir>...] [EXCLUDE <regex>] [PUBLIC <lib>...]
#                [PRIVATE <lib>...])
# ROOTS are the include roots its own headers are spelled from, and all it adds to its users'
# include path besides what it links: by default src/ for a library under src/ ("domain/...",
# "app/...") and the checkout's root for the others ("scrivel/...", "gui/..."). Which headers
# each folder may include is checked by the layering test (scripts/check-layering).
function(selvor_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;ROOTS;PUBLIC;PRIVATE" ${ARGN})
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
  if(NOT ARG_ROOTS)
    string(FIND "${CMAKE_CURRENT_SOURCE_DIR}/" "${CMAKE_SOURCE_DIR}/src/" at)
    if(at EQUAL 0)
      set(ARG_ROOTS ${CMAKE_SOURCE_DIR}/src)
    else()
      set(ARG_ROOTS ${CMAKE_SOURCE_DIR})
    endif()
  endif()
  target_include_directories(${name} PUBLIC ${ARG_ROOTS})
  target_compile_options(${name} PRIVATE ${SELVOR_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
endfunction()

# selvor_test(<name> DIRS <dir>... LIBS <lib>... [ENV <VAR=value>...] [PEERS <filter>])
# One GoogleTest executable, its cases discovered by CTest when the tests run. PEERS is a
# --gtest_filter of the suites that start a test peer (httpbin, nginx, tinyproxy): they get the
# CTest label "peer".
function(selvor_test name)
  cmake_parse_arguments(ARG "" "PEERS" "DIRS;LIBS;ENV" ${ARGN})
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
  set(props)
  if(ARG_ENV)
    set(props ENVIRONMENT "${ARG_ENV}")
  endif()
  if(ARG_PEERS)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_FILTER "${ARG_PEERS}" PROPERTIES ${props} LABELS peer)
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         TEST_FILTER "-${ARG_PEERS}" PROPERTIES ${props} LABELS unit)
  else()
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES ${props} LABELS unit)
  endif()
endfunction()
