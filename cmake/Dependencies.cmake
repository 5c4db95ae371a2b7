# Every library comes from a Debian package installed by scripts/setup.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(Qt6 6.4 REQUIRED COMPONENTS Gui Svg Widgets DBus)
find_package(CURL REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(LibArchive REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(RapidJSON REQUIRED)
find_package(date REQUIRED)
find_package(double-conversion REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n data)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)

pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET libsodium)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET libargon2)
pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8 libpcre2-16)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET libpsl)
pkg_check_modules(UUID REQUIRED IMPORTED_TARGET uuid)
pkg_check_modules(TREESITTER REQUIRED IMPORTED_TARGET tree-sitter)

# libsodium, libyaml and tree-sitter link from their archives where the packages ship them:
# the program then loads three libraries fewer at each start, whose symbols the loader would
# otherwise look up, at no cost once it runs.
foreach(dep SODIUM YAML TREESITTER)
  find_library(${dep}_ARCHIVE NAMES lib${${dep}_LIBRARIES}.a HINTS ${${dep}_LIBRARY_DIRS}
               NO_CACHE)
  if(${dep}_ARCHIVE)
    set_property(TARGET PkgConfig::${dep} PROPERTY INTERFACE_LINK_LIBRARIES ${${dep}_ARCHIVE}
                 Threads::Threads)
  endif()
endforeach()

if(NOT TARGET rapidjson)
  add_library(rapidjson INTERFACE)
  target_include_directories(rapidjson INTERFACE ${RapidJSON_INCLUDE_DIRS} ${RAPIDJSON_INCLUDE_DIRS})
endif()
# asio is header-only; standalone mode.
add_library(asio INTERFACE)
target_compile_definitions(asio INTERFACE ASIO_STANDALONE ASIO_NO_DEPRECATED)
target_link_libraries(asio INTERFACE Threads::Threads)
