# Sources are found by folder so that adding a file never touches a shared build file.

# Our own code keeps each function in a section of its own in every build, so that
# scripts/check-unreachable can have the program's link name the functions it never reaches.
set(SELVOR_OWN_SECTIONS)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(SELVOR_OWN_SECTIONS -ffunction-sections)
endif()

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

# Precompiled headers: the standard library, fmt and each target's own most-included headers
# are parsed once per target instead of once per source, which was a quarter to two fifths of
# each compile. ccache keeps such compiles only with sloppiness=pch_defines,time_macros (set by
# scripts/env.sh); -fpch-preprocess lets it read a precompiled header in its preprocessor mode.
option(SELVOR_PCH "Precompile the headers most sources include" ON)
set(SELVOR_PCH_STD <algorithm> <array> <chrono> <cstdint> <expected> <functional>
    <map> <memory> <optional> <set> <span> <string> <string_view> <unordered_map> <utility>
    <variant> <vector> <fmt/format.h>)

# selvor_precompile(<target> <header>...): the standard set and the given headers ("a/b.h" as
# the target's include path finds it, or <a/b.h>) precompiled for <target>. Small targets gain
# less than the precompiling costs.
function(selvor_precompile target)
  get_target_property(srcs ${target} SOURCES)
  list(LENGTH srcs count)
  if(NOT SELVOR_PCH OR count LESS 8)
    return()
  endif()
  set(headers ${SELVOR_PCH_STD})
  foreach(header IN LISTS ARGN)
    if(header MATCHES "^<")
      list(APPEND headers ${header})
    else()
      list(APPEND headers "\"${header}\"")
    endif()
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# Batched compiles: with the sanitizers, most of a test unit's time is generating its own copy
# of every inline function and template it uses (the application's state and the test
# framework's); a batch of sources compiled as one unit generates each once. Batches of four
# took up to 1.45 GB a unit (1 GB alone) until their headers were precompiled; a full-width
# build must stay in memory (1.2 GB a unit), and they cut the app tests' compile time by two
# fifths. The batches include their sources by paths relative to
# themselves, so that their text names no checkout (a test's command still does, in its
# SELVOR_SOURCE_DIR). 0 or 1 compiles each source on its own.
set(SELVOR_BATCH 4 CACHE STRING "Sources a batched target compiles as one unit")

# selvor_batch(<target> [<size>]): <target>'s sources compiled <size> (else SELVOR_BATCH) at a
# time, in the order of its source list, as build/<dir>/batches/<target>-<n>.cpp; SELVOR_BATCH
# 0 or 1 turns every target's batches off; a source with COMPILE_OPTIONS of its own (set before
# the call) stays alone. The batch of a source shares its file-level names with the others of
# the batch: a clash (two helpers of one name in anonymous namespaces) is mended by naming them
# for their files.
function(selvor_batch target)
  if(SELVOR_BATCH LESS 2)
    return()
  endif()
  set(size ${SELVOR_BATCH})
  if(ARGC GREATER 1)
    set(size ${ARGV1})
  endif()
  get_target_property(all ${target} SOURCES)
  # A batch has one command line for all its sources.
  set(srcs)
  foreach(src IN LISTS all)
    get_source_file_property(own ${src} COMPILE_OPTIONS)
    if(NOT own)
      list(APPEND srcs ${src})
    endif()
  endforeach()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/batches)
  set(text "")
  set(count 0)
  set(batches)
  list(LENGTH srcs left)
  foreach(src IN LISTS srcs)
    file(RELATIVE_PATH rel ${dir} ${src})
    string(APPEND text "#include \"${rel}\"\n")
    math(EXPR count "${count} + 1")
    math(EXPR left "${left} - 1")
    if(count EQUAL size OR left EQUAL 0)
      list(LENGTH batches n)
      set(batch ${dir}/${target}-${n}.cpp)
      file(CONFIGURE OUTPUT ${batch} CONTENT "${text}")
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
    endif()
  endforeach()
  set_source_files_properties(${srcs} PROPERTIES HEADER_FILE_ONLY ON)
  target_sources(${target} PRIVATE ${batches})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ takes the sources a batch includes for headers and warns of a coroutine frame that
    # holds a lambda or a type of an anonymous namespace; they are no headers, no other unit
    # sees them.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # A precompiled header is mapped, not collected: with one, the app's batches stay at 1.2 GB
    # and the other targets' under 0.75 GB on g++'s own collection schedule, a sixth faster than
    # the early one. Without (SELVOR_PCH off) the app's batches need the early one.
    get_target_property(pch ${target} PRECOMPILE_HEADERS)
    if(NOT pch)
      target_compile_options(${target} PRIVATE --param=ggc-min-expand=30 --param=ggc-min-heapsize=32768)
    endif()
  endif()
endfunction()

# selvor_include_root(<target> <scope> <entry>...): build/include/<target>/, a folder of links,
# one per entry "spelled=path" (a folder or header of the checkout and how it is spelled in an
# include line), on <target>'s include path. It shows what the entries name and nothing beside
# them, so a library's users reach no folder it does not link in.
function(selvor_include_root target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  foreach(entry IN LISTS ARGN)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 spelled)
    list(GET pair 1 from)
    get_filename_component(parent ${root}/${spelled} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${from} ${root}/${spelled} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# selvor_library(<name> DIRS <dir>... [EXCLUDE <regex>] [ALSO <spelled=path>...]
#                [PUBLIC <lib>...] [PRIVATE <lib>...] [PCH <header>...] [BATCH [SIZE <n>]])
# Its include root (selvor_include_root) shows its own folders, spelled from src/ for a library
# under src/ ("domain/...", "app/...") and from the checkout's root for the others
# ("scrivel/...", "gui/qt/..."): a folder with an excluded part shows its other entries one by
# one. ALSO adds headers of others that it may include without linking them (base/try.h). What
# each folder may include is checked by the layering test (scripts/check-layering); the build
# holds the part of it that folders can say. PCH: its own headers to precompile (selvor_precompile).
# BATCH: its sources compiled in batches (selvor_batch), SIZE at a time if given.
function(selvor_library name)
  cmake_parse_arguments(ARG "BATCH" "EXCLUDE;SIZE" "DIRS;ALSO;PUBLIC;PRIVATE;PCH" ${ARGN})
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
  file(RELATIVE_PATH here ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  set(entries ${ARG_ALSO})
  foreach(dir IN LISTS ARG_DIRS)
    cmake_path(SET from NORMALIZE "${here}/${dir}")
    string(REGEX REPLACE "/$" "" from "${from}")
    string(REGEX REPLACE "^src/" "" spelled "${from}")
    set(parts)
    if(ARG_EXCLUDE)
      file(GLOB children CONFIGURE_DEPENDS LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
      foreach(child IN LISTS children)
        get_filename_component(leaf ${child} NAME)
        if("${child}/" MATCHES "${ARG_EXCLUDE}")
          set(split ON)
        elseif(IS_DIRECTORY ${child} OR leaf MATCHES "\\.(h|hpp)$")
          list(APPEND parts "${spelled}/${leaf}=${from}/${leaf}")
        endif()
      endforeach()
    endif()
    if(split)
      list(APPEND entries ${parts})
    else()
      list(APPEND entries "${spelled}=${from}")
    endif()
    unset(split)
  endforeach()
  selvor_include_root(${name} PUBLIC ${entries})
  target_compile_options(${name} PRIVATE ${SELVOR_WARNINGS} ${SELVOR_OWN_SECTIONS})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC} PRIVATE ${ARG_PRIVATE})
  selvor_precompile(${name} ${ARG_PCH})
  if(ARG_BATCH)
    selvor_batch(${name} ${ARG_SIZE})
  endif()
endfunction()

# selvor_test(<name> DIRS <dir>... LIBS <lib>... [ENV <VAR=value>...] [PEERS <filter>]
#             [PCH <header>...] [BATCH [SIZE <n>]])
# One GoogleTest executable, its cases registered by CTest when the tests run. PEERS is a
# --gtest_filter of the suites that start a test peer (httpbin, nginx, tinyproxy): they get the
# CTest label "peer". PCH: headers to precompile beside gtest (selvor_precompile). BATCH: its
# sources compiled in batches (selvor_batch), SIZE at a time if given.
function(selvor_test name)
  cmake_parse_arguments(ARG "BATCH" "PEERS;SIZE" "DIRS;LIBS;ENV;PCH" ${ARGN})
  selvor_glob(srcs ${ARG_DIRS})
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_compile_options(${name} PRIVATE ${SELVOR_WARNINGS})
  # Tests reach their helpers as "support/..." or "tests/<area>/...", and the code under test
  # only through the libraries they link.
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  selvor_include_root(${name} PRIVATE tests=tests)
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
  selvor_precompile(${name} <gtest/gtest.h> ${ARG_PCH})
  if(ARG_BATCH)
    selvor_batch(${name} ${ARG_SIZE})
  endif()
  # Registered when the tests run (cmake/TestGroups.cmake): long cases one by one, the quick cases
  # of a suite as one test.
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(selvor_binary [==[$<TARGET_FILE:${name}>]==])
set(selvor_workdir [==[${CMAKE_CURRENT_BINARY_DIR}]==])
set(selvor_env [==[${ARG_ENV}]==])
set(selvor_peers [==[${ARG_PEERS}]==])
set(selvor_costs [==[${CMAKE_SOURCE_DIR}/tests/test-costs.txt]==])
set(selvor_out [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake]==])
set(selvor_params \"\${CMAKE_CURRENT_LIST_FILE}\")
include([==[${CMAKE_SOURCE_DIR}/cmake/TestGroups.cmake]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME ${name}_registration
           COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/cmake/check-test-groups.py
                   $<TARGET_FILE:${name}> ${CMAKE_CURRENT_BINARY_DIR}/${name}_groups.cmake "${ARG_PEERS}")
  set_tests_properties(${name}_registration PROPERTIES LABELS unit)
endfunction()
