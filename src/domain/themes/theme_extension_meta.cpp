/*
 * Turns the key=value lines of an extension's meta text into a record. The folder reader picks the
 * entries that hold such a file and passes its text on to the parser, which has no failure path:
 * unknown keys and lines without an equals sign are passed over. Even an empty text therefore
 * gives a record, named after its folder.
 */
#include "domain/themes/theme_extension_meta.h"

#include "domain/opencollection/environments.h"

namespace selvor {
namespace {

// A theme named "../x" or "/etc/x" would be read from outside the extension's folder.
bool plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("/\\") == std::string_view::npos;
}

} // namespace

ThemeExtensionMeta parse_theme_extension_meta(std::string folder_name, std::string_view text) {
  ThemeExtensionMeta meta;
  // Copied before the move on the next line empties the parameter; a non-empty name line may
  // replace it later.
  meta.name = folder_name;
  meta.folder_name = std::move(folder_name);
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(start, end - start);
    // On the last line this becomes size + 1, which ends the loop; a text ending in a newline gets
    // one more, empty pass.
    start = end + 1;
    if (line.ends_with('\r'))
      line.remove_suffix(1);
    const auto eq = line.find('=');
    if (eq == std::string_view::npos)
      continue;
    const std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "name") {
      if (!value.empty())
        meta.name = std::string(value);
    } else if (key == "version") {
      meta.version = std::string(value);
    } else if (key == "themes") {
      // A repeated themes line replaces the earlier list instead of adding to it.
      meta.theme_files.clear();
      std::size_t at = 0;
      while (at <= value.size()) {
        auto tab = value.find('\t', at);
        if (tab == std::string_view::npos)
          tab = value.size();
        if (const auto piece = value.substr(at, tab - at); plain_file_name(piece))
          meta.theme_files.emplace_back(piece);
        at = tab + 1;
      }
    }
  }
  return meta;
}

std::vector<ThemeExtensionMeta>
read_theme_extension_meta(const std::vector<std::filesystem::path> &entries) {
  std::vector<ThemeExtensionMeta> out;
  for (const auto &entry : entries) {
    const std::string folder = entry.filename().string();
    if (!opencollection::is_valid_utf8(folder))
      continue;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(entry / "extension.meta", ec))
      continue;
    auto text = opencollection::read_utf8_file(entry / "extension.meta");
    if (!text)
      continue;
    out.push_back(parse_theme_extension_meta(folder, *text));
  }
  return out;
}

} // namespace selvor
