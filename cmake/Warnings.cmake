# Our own code builds with -Wall -Wextra; CI turns warnings into errors.
set(SELVOR_WARNINGS -Wall -Wextra)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  list(APPEND SELVOR_WARNINGS -Werror)
endif()
# Optimised g++ 12 builds report -Wrestrict inside libstdc++'s own string code (a known
# false positive of that compiler); it says nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SELVOR_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>)
endif()
