# Turns the files under assets/ and the two embedded font families into one generated
# source holding a table of (path, bytes). The bytes go in with the assembler's .incbin,
# so a font costs nothing to compile.
set(SELVOR_FONT_FILES
  /usr/share/fonts/opentype/inter/Inter-Regular.otf
  /usr/share/fonts/opentype/inter/Inter-Italic.otf
  /usr/share/fonts/opentype/inter/Inter-Medium.otf
  /usr/share/fonts/opentype/inter/Inter-SemiBold.otf
  /usr/share/fonts/opentype/inter/Inter-Bold.otf
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Italic.ttf
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Medium.ttf
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-SemiBold.ttf
  /usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf)

function(selvor_embed_assets target)
  foreach(font IN LISTS SELVOR_FONT_FILES)
    if(NOT EXISTS ${font})
      message(FATAL_ERROR "Font ${font} is missing: run scripts/setup first.")
    endif()
  endforeach()
  set(root ${CMAKE_SOURCE_DIR}/assets)
  file(GLOB_RECURSE asset_files CONFIGURE_DEPENDS LIST_DIRECTORIES false ${root}/*)
  list(SORT asset_files)
  set(entries)
  foreach(f IN LISTS asset_files)
    file(RELATIVE_PATH rel ${root} ${f})
    list(APPEND entries "${rel}=${f}")
  endforeach()
  foreach(font IN LISTS SELVOR_FONT_FILES)
    get_filename_component(base ${font} NAME)
    list(APPEND entries "fonts/${base}=${font}")
  endforeach()
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets.list)
  string(REPLACE ";" "\n" content "${entries}")
  file(CONFIGURE OUTPUT ${list_file} CONTENT "${content}\n")
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded_assets_table.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DLIST=${list_file} -DOUT=${out}
            -P ${CMAKE_SOURCE_DIR}/cmake/GenerateAssetTable.cmake
    DEPENDS ${list_file} ${asset_files} ${SELVOR_FONT_FILES}
            ${CMAKE_SOURCE_DIR}/cmake/GenerateAssetTable.cmake
    COMMENT "Embedding assets"
    VERBATIM)
  add_library(${target} STATIC ${out} ${CMAKE_SOURCE_DIR}/src/assets/embedded_files.cpp)
  selvor_include_root(${target} PUBLIC assets=src/assets)
  target_compile_options(${target} PRIVATE ${SELVOR_WARNINGS})
endfunction()
