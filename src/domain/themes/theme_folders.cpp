/*
 * Finds theme files on disk and appends their resolved themes to a list. One part builds the
 * candidate folder paths without touching the disk; the other walks a given folder depth first,
 * with the target list, the diagnostics sink and the set of visited folders shared through one
 * walker object. Each file passes the size, encoding and parse checks before anything is added, so
 * a rejected file leaves the list as it was.
 */
#include "domain/themes/theme_folders.h"

#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"
#include "platform/file_identity.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

namespace selvor {

namespace fs = std::filesystem;

namespace {

bool is_theme_file_name(const fs::path &p) {
  const std::string name = p.filename().string();
  const auto dot = name.rfind('.');
  // A leading dot alone does not count as an extension, so ".json" is refused. For "one.json" the
  // dot is at 3 and 8 - 3 - 1 = 4 characters follow; the case of those four is ignored.
  if (dot == std::string::npos || dot == 0 || name.size() - dot - 1 != 4)
    return false;
  return iequals_ascii(std::string_view(name).substr(dot + 1), "json");
}

// Component by component, each by its bytes.
bool path_less(const fs::path &a, const fs::path &b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](const fs::path &x, const fs::path &y) { return x.native() < y.native(); });
}

// Reads at most the size the caller measured, which must already be within the limit because the
// buffer is allocated in one go. A file that shrank meanwhile gives its shorter text, while one
// with bytes left after that size gives none.
std::optional<std::string> read_small_file(const fs::path &p, std::uintmax_t size) {
  std::ifstream in(p, std::ios::binary);
  if (!in)
    return std::nullopt;
  std::string text;
  text.resize(static_cast<std::size_t>(size));
  in.read(text.data(), static_cast<std::streamsize>(size));
  text.resize(static_cast<std::size_t>(in.gcount()));
  // A file that grew past the limit while we read it is still cut off.
  if (in.peek() != std::char_traits<char>::eof())
    return std::nullopt;
  return text;
}

struct Walk {
  ThemeList &list;
  const ThemeDiagnostics &diagnostics;
  std::set<platform::FileIdentity> visited;

  void skip(const fs::path &p, std::string_view why) {
    diagnostics(fmt::format("skipping theme file {}: {}", p.string(), why));
  }

  void folder(const fs::path &dir, int depth) {
    // Folders are told apart by file identity, not by path, so two links to one folder count as
    // the same. A folder whose identity cannot be read is not walked. The set lives for one call
    // of load_theme_folder, so separate calls do not share it.
    if (auto id = platform::file_identity(dir); !id || !visited.insert(*id).second)
      return;
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec)
      return;
    std::vector<fs::path> files, folders;
    for (const fs::directory_entry &entry : it) {
      std::error_code type_ec;
      if (entry.is_directory(type_ec)) {
        if (entry.path().filename() != "LICENSES")
          folders.push_back(entry.path());
      } else if (is_theme_file_name(entry.path())) {
        files.push_back(entry.path());
      }
    }
    // Directory iteration has no defined order. Sorting keeps the list order stable between runs,
    // which matters because a lookup by name takes the first match.
    std::sort(files.begin(), files.end(), path_less);
    std::sort(folders.begin(), folders.end(), path_less);
    for (const fs::path &f : files)
      file(f);
    // The files of a folder at the limit are still loaded; only its sub-folders are left out. The
    // starting folder has depth 0.
    if (depth >= theme_folder_depth_limit)
      return;
    for (const fs::path &d : folders)
      folder(d, depth + 1);
  }

  void file(const fs::path &p) {
    std::error_code ec;
    const auto size = fs::file_size(p, ec);
    if (ec)
      return;
    // Checked before reading so that an oversized file is never allocated. This case and a parse
    // failure are reported; a file that cannot be read or is not UTF-8 is dropped silently.
    if (size > theme_file_size_limit) {
      skip(p, "the file is larger than 4 MiB");
      return;
    }
    auto text = read_small_file(p, size);
    if (!text || text->size() > theme_file_size_limit || !url::is_valid_utf8(*text))
      return;
    auto family = parse_theme_family(*text);
    if (!family) {
      skip(p, family.error().text());
      return;
    }
    add_theme_family(list, *family, p.string());
  }
};

bool id_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

} // namespace

std::vector<fs::path> user_theme_folders(const fs::path &data_root,
                                         const EnvironmentLookup &environment) {
  std::vector<fs::path> folders{data_root / "themes"};
  // As the base-directory rules go: an empty value is unset, a relative config folder is
  // ignored (it would name a folder below wherever the program was started).
  auto valid = [&](const char *name) -> std::optional<std::string> {
    auto value = environment(name);
    if (!value || value->empty() || !url::is_valid_utf8(*value))
      return std::nullopt;
    return value;
  };
  // APPDATA adds a folder and does not replace the lookup below, so both can appear in the result.
  // A relative XDG_CONFIG_HOME falls through to HOME just as an unset one does.
  if (auto appdata = valid("APPDATA"))
    folders.push_back(fs::path(*appdata) / "Vennic" / "themes");
  auto xdg = valid("XDG_CONFIG_HOME");
  if (xdg && fs::path(*xdg).is_absolute())
    folders.push_back(fs::path(*xdg) / "vennic" / "themes");
  else if (auto home = valid("HOME"))
    folders.push_back(fs::path(*home) / ".config" / "vennic" / "themes");
  return folders;
}

void load_theme_folder(ThemeList &list, const fs::path &folder,
                       const ThemeDiagnostics &diagnostics) {
  Walk walk{list, diagnostics, {}};
  walk.folder(folder, 0);
}

std::expected<fs::path, Error> extension_folder(const fs::path &themes, std::string_view id) {
  // The allowed characters include no path separator, so the id stays a single path component. "."
  // and ".." consist of allowed characters and need their own test, and the empty id needs one
  // because all_of holds for an empty range.
  if (id.empty() || id == "." || id == ".." || !std::all_of(id.begin(), id.end(), id_char))
    return std::unexpected(Error(fmt::format("`{}` is not a valid extension id", id)));
  return themes / "vennic-extensions" / std::string(id);
}

} // namespace selvor
