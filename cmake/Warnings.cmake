# Our own code builds with -Wall -Wextra; CI turns warnings into errors.
set(SELVOR_WARNINGS -Wall -Wextra)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  list(APPEND SELVOR_WARNINGS -Werror)
endif()
# Optimised g++ 12 builds report -Wrestrict, -Wstringop-overflow, -Wstringop-overread and
# -Warray-bounds inside libstdc++'s own string code (all but the first once its headers come
# precompiled) and -Wmaybe-uninitialized inside the date library's parser once it is inlined
# (known false positives of that compiler); they say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND SELVOR_WARNINGS $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overflow>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-stringop-overread>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-array-bounds>
       $<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized>)
endif()
