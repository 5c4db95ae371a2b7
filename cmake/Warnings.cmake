# Our own code builds with -Wall -Wextra; CI turns warnings into errors.
set(SELVOR_WARNINGS -Wall -Wextra)
if(DEFINED ENV{CI} AND "$ENV{CI}" STREQUAL "true")
  list(APPEND SELVOR_WARNINGS -Werror)
endif()
