# Registers the cases of one GoogleTest binary with CTest when the tests run (included from the
# build directory's CTestTestfile through TEST_INCLUDE_FILES). A case the cost record knows to be
# long is a test of its own, so the scheduler can spread the long ones; the quick cases of a suite
# run together in one process, named "Suite.*" (or "Suite.*/k" when a suite needs several), since
# one start and exit of a sanitizer-built binary costs more than most cases.
#
# The including file sets: selvor_binary, selvor_workdir, selvor_env (a list), selvor_peers (a
# --gtest_filter of the cases labelled "peer", or empty), selvor_costs (CTest's cost record:
# "name runs seconds" a line) and selvor_out (the generated registration).

# A case at or over this cost runs alone; a group is cut at this much estimated cost (its cases'
# own times: a sanitizer-built binary's start and exit come on top); a case the record does not
# know is estimated at this (all in milliseconds).
set(selvor_long_ms 5000)
set(selvor_group_ms 15000)
set(selvor_unknown_ms 500)
set(selvor_group_max_cases 100)

# "12.345" or "1e-05" seconds as whole milliseconds.
function(selvor_cost_ms text out)
  set(ms 0)
  if(text MATCHES "^([0-9]+)(\\.([0-9]*))?$")
    set(ms "${CMAKE_MATCH_1}")
    string(SUBSTRING "${CMAKE_MATCH_3}000" 0 3 frac)
    math(EXPR ms "${ms} * 1000 + 1${frac} - 1000")
  endif()
  set(${out} ${ms} PARENT_SCOPE)
endfunction()

# Names may hold characters a variable reference cannot: the record is keyed by their hash.
function(selvor_key name out)
  string(MD5 key "${name}")
  set(${out} "cost_${key}" PARENT_SCOPE)
endfunction()

# What the record holds for a case, under its name or its parameterized name; empty if neither.
function(selvor_recorded_ms name pretty out)
  selvor_key("${name}" key)
  selvor_key("${pretty}" pkey)
  set(ms "")
  if(DEFINED ${key})
    set(ms ${${key}})
  elseif(DEFINED ${pkey})
    set(ms ${${pkey}})
  endif()
  set(${out} "${ms}" PARENT_SCOPE)
endfunction()

function(selvor_read_costs)
  if(NOT EXISTS "${selvor_costs}")
    return()
  endif()
  file(STRINGS "${selvor_costs}" lines)
  foreach(line IN LISTS lines)
    if(line STREQUAL "---")
      break()
    endif()
    if(NOT line MATCHES "^([^ ]+) [0-9]+ ([^ ]+)$")
      continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    selvor_cost_ms("${CMAKE_MATCH_2}" ms)
    selvor_key("${name}" key)
    set(${key} ${ms} PARENT_SCOPE)
    # What a suite's groups took last time, to spread over the cases the record does not name.
    if(name MATCHES "^(.+)\\.\\*(/[0-9]+)?$")
      selvor_key("${CMAKE_MATCH_1}.*" gkey)
      if(NOT DEFINED recorded_${gkey})
        set(recorded_${gkey} 0)
      endif()
      math(EXPR recorded_${gkey} "${recorded_${gkey}} + ${ms}")
      set(recorded_${gkey} ${recorded_${gkey}} PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# Appends "label|suite|case|pretty" for each case the filter selects, in the binary's order.
function(selvor_list_cases label filter out)
  set(args --gtest_list_tests)
  if(filter)
    list(APPEND args "--gtest_filter=${filter}")
  endif()
  execute_process(COMMAND "${selvor_binary}" ${args} WORKING_DIRECTORY "${selvor_workdir}"
                  TIMEOUT 60 OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${selvor_binary} --gtest_list_tests failed (${result}):\n${output}${errors}")
  endif()
  # Parameter values are printed after "#" and may hold list syntax; names never do.
  string(REGEX REPLACE "[][;|]" " " output "${output}")
  string(REPLACE "\n" ";" output "${output}")
  set(cases ${${out}})
  set(suite "")
  foreach(line IN LISTS output)
    if(line MATCHES "^([A-Za-z0-9_/]+)\\.( +#.*)?$")
      set(suite "${CMAKE_MATCH_1}")
    elseif(suite AND line MATCHES "^  ([A-Za-z0-9_/]+)( +#.*)?$")
      set(case "${CMAKE_MATCH_1}")
      # The name the record had for a value-parameterized case before its cases were grouped.
      set(pretty "${case}")
      if(line MATCHES "^  [A-Za-z0-9_/]*/[0-9]+ +# GetParam\\(\\) = (.*)$")
        string(REGEX REPLACE "/[0-9]+$" "/${CMAKE_MATCH_1}" pretty "${case}")
      endif()
      set(pretty "${suite}.${pretty}")
      list(APPEND cases "${label}|${suite}|${case}|${pretty}")
    endif()
  endforeach()
  set(${out} ${cases} PARENT_SCOPE)
endfunction()

function(selvor_quote text out)
  set(${out} "[==[${text}]==]" PARENT_SCOPE)
endfunction()

function(selvor_write_groups)
  selvor_read_costs()
  set(cases)
  if(selvor_peers)
    selvor_list_cases(peer "${selvor_peers}" cases)
    selvor_list_cases(unit "-${selvor_peers}" cases)
  else()
    selvor_list_cases(unit "" cases)
  endif()

  # Per suite: the cases the record names, and how many it does not, for the spread estimate.
  set(suites)
  foreach(entry IN LISTS cases)
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 1 suite)
    list(GET parts 2 case)
    list(GET parts 3 pretty)
    selvor_key("${suite}" skey)
    if(NOT DEFINED known_${skey})
      list(APPEND suites "${suite}")
      set(known_${skey} 0)
      set(unknown_${skey} 0)
    endif()
    list(APPEND entries_${skey} "${entry}")
    selvor_recorded_ms("${suite}.${case}" "${pretty}" ms)
    if(ms STREQUAL "")
      math(EXPR unknown_${skey} "${unknown_${skey}} + 1")
      continue()
    endif()
    if(ms LESS selvor_long_ms)
      math(EXPR known_${skey} "${known_${skey}} + ${ms}")
    endif()
  endforeach()

  string(JOIN "\n" head
    "# Generated from ${selvor_binary} when the tests run; do not edit."
    "set(binary [==[${selvor_binary}]==])"
    "set(workdir [==[${selvor_workdir}]==])"
    "set(env [==[${selvor_env}]==])"
    "")
  set(script "${head}")
  foreach(suite IN LISTS suites)
    selvor_key("${suite}" skey)
    selvor_key("${suite}.*" gkey)
    set(estimate ${selvor_unknown_ms})
    if(DEFINED recorded_${gkey} AND unknown_${skey} GREATER 0)
      math(EXPR spread "(${recorded_${gkey}} - ${known_${skey}}) / ${unknown_${skey}}")
      if(spread GREATER 0)
        set(estimate ${spread})
      endif()
    endif()
    # Cut the suite's quick cases into groups, one label each.
    set(groups 0)
    set(label "")
    set(members "")
    set(group_cost 0)
    foreach(entry IN LISTS entries_${skey})
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 entry_label)
      list(GET parts 2 case)
      list(GET parts 3 pretty)
      set(name "${suite}.${case}")
      selvor_recorded_ms("${name}" "${pretty}" ms)
      if(ms STREQUAL "")
        set(ms ${estimate})
      endif()
      if(NOT ms LESS selvor_long_ms)
        selvor_quote("${name}" qname)
        string(APPEND script
          "add_test(${qname} \${binary} [==[--gtest_filter=${name}]==] --gtest_also_run_disabled_tests)\n"
          "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY \"\${workdir}\" ENVIRONMENT \"\${env}\" LABELS ${entry_label} "
          "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==])\n")
        continue()
      endif()
      list(LENGTH members count)
      math(EXPR after "${group_cost} + ${ms}")
      if(members AND (NOT entry_label STREQUAL label OR after GREATER selvor_group_ms
                      OR NOT count LESS selvor_group_max_cases))
        math(EXPR groups "${groups} + 1")
        set(group_${groups} "${label}|${group_cost}|${members}")
        set(members "")
        set(group_cost 0)
      endif()
      set(label "${entry_label}")
      list(APPEND members "${name}")
      math(EXPR group_cost "${group_cost} + ${ms}")
    endforeach()
    if(members)
      math(EXPR groups "${groups} + 1")
      set(group_${groups} "${label}|${group_cost}|${members}")
    endif()
    if(groups EQUAL 0)
      continue()
    endif()
    foreach(k RANGE 1 ${groups})
      string(REPLACE "|" ";" parts "${group_${k}}")
      list(POP_FRONT parts glabel gcost)
      string(JOIN ":" filter ${parts})
      if(groups EQUAL 1)
        set(gname "${suite}.*")
      else()
        math(EXPR index "${k} - 1")
        set(gname "${suite}.*/${index}")
      endif()
      # Ten times its cost, at least ten minutes: a group is stopped only when plainly stuck.
      math(EXPR timeout "${gcost} / 100")
      if(timeout LESS 600)
        set(timeout 600)
      endif()
      selvor_quote("${gname}" qname)
      string(APPEND script
        "add_test(${qname} \${binary} [==[--gtest_filter=${filter}]==])\n"
        "set_tests_properties(${qname} PROPERTIES WORKING_DIRECTORY \"\${workdir}\" ENVIRONMENT \"\${env}\" LABELS ${glabel} TIMEOUT ${timeout})\n")
    endforeach()
  endforeach()
  # Written whole and renamed, so a second ctest in the same tree never reads half a file.
  string(RANDOM LENGTH 8 tag)
  file(WRITE "${selvor_out}.${tag}" "${script}")
  file(RENAME "${selvor_out}.${tag}" "${selvor_out}")
endfunction()

if(NOT EXISTS "${selvor_binary}")
  get_filename_component(target "${selvor_binary}" NAME)
  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)
  return()
endif()
if(NOT EXISTS "${selvor_out}" OR "${selvor_binary}" IS_NEWER_THAN "${selvor_out}"
   OR "${selvor_costs}" IS_NEWER_THAN "${selvor_out}"
   OR "${CMAKE_CURRENT_LIST_FILE}" IS_NEWER_THAN "${selvor_out}"
   OR "${selvor_params}" IS_NEWER_THAN "${selvor_out}")
  selvor_write_groups()
endif()
include("${selvor_out}")
