#pragma once

#include <span>
#include <string_view>

namespace selvor::assets {

// One file built into the program: assets/<path>, or fonts/<file> for the embedded fonts.
struct EmbeddedFile {
  std::string_view path;
  std::string_view bytes;
};

// Every embedded file, sorted by path, fonts last. The bytes live for the whole run.
std::span<const EmbeddedFile> embedded_files();

// The embedded file at exactly this path, or null.
const EmbeddedFile *find_embedded_file(std::string_view path);

} // namespace selvor::assets
