/*
 * Puts theme extensions on disk, removes them and lists them. An install parses the theme files
 * first, writes them to a staging folder, and then swaps that folder with the installed one by
 * renames, undoing the swap on failure. The staging and set-aside folders have names that begin
 * with a dot, which the listing passes over. Errors of the file system come back as values that
 * name the path.
 */
#include "domain/themes/extension_install.h"

#include "base/try.h"
#include "domain/json/fields.h"
#include "domain/records/release_json.h"
#include "domain/themes/theme_folders.h"
#include "domain/themes/theme_list.h"
#include "platform/atomic_file.h"
#include "platform/process_id.h"

#include <fmt/format.h>

#include <atomic>

namespace selvor {

namespace fs = std::filesystem;

namespace {

// The process id keeps two running processes apart and the counter two calls within one, as in
// "4242-0" and "4242-1"; the atomic lets threads share it.
std::string sibling_tag() {
  static std::atomic<unsigned> sequence{0};
  return fmt::format("{}-{}", platform::current_process_id(), sequence++);
}

Error fs_error(const std::error_code &ec, const fs::path &p) {
  return Error(fmt::format("{}: {}", p.string(), ec.message()));
}

} // namespace

std::string extension_meta_text(const std::string &name, const std::string &version,
                                const std::vector<std::string> &themes) {
  // Tabs separate the theme names and line feeds the fields, so single_line must take both out of
  // the values: "One" and "Two" give "themes=One", a tab, "Two".
  std::string joined;
  for (std::size_t i = 0; i < themes.size(); ++i)
    joined += (i ? "\t" : "") + single_line(themes[i]);
  return "name=" + single_line(name) + "\nversion=" + single_line(version) + "\nthemes=" + joined +
         "\n";
}

std::expected<std::vector<std::string>, Error>
install_theme_extension(const fs::path &themes_folder, const GalleryExtension &record,
                        const std::vector<ExtensionThemeFile> &files) {
  if (files.empty())
    return std::unexpected(Error(record.name + " carries no theme files"));
  std::vector<std::string> names;
  // The files are parsed before the disk is touched, and one that cannot be read refuses the whole
  // extension.
  for (const ExtensionThemeFile &file : files) {
    auto family = parse_theme_family(file.text);
    if (!family)
      return std::unexpected(
          Error(record.name + " has a theme file Selvor can't read: " + family.error().text()));
    for (const ThemeRecord &theme : family->themes)
      names.push_back(theme.name);
  }
  const fs::path target = SELVOR_TRY(extension_folder(themes_folder, record.id));
  const fs::path parent = target.parent_path();
  // Beside the target, so that the renames below stay within one parent folder and need not copy
  // files.
  const fs::path staging = parent / (".staging-" + record.id + "-" + sibling_tag());
  auto discard = [&] {
    // An error code of its own, so that cleaning up does not replace the error being reported.
    std::error_code ignored;
    fs::remove_all(staging, ignored);
  };
  std::error_code ec;
  fs::create_directories(staging, ec);
  if (ec)
    return std::unexpected(fs_error(ec, staging));
  for (const ExtensionThemeFile &file : files) {
    if (auto written = platform::write_file_atomically(staging / file.name, file.text); !written) {
      discard();
      return std::unexpected(Error(written.error().message));
    }
  }
  if (auto written = platform::write_file_atomically(
          staging / "extension.meta", extension_meta_text(record.name, record.version, names));
      !written) {
    discard();
    return std::unexpected(Error(written.error().message));
  }
  // The old copy steps aside first and comes back when the new one cannot take its place.
  const bool had = fs::exists(fs::symlink_status(target, ec));
  const fs::path old = parent / (".old-" + record.id + "-" + sibling_tag());
  if (had) {
    // A folder cannot be renamed onto one that holds files, so the target's name has to be free
    // before the staging folder takes it.
    fs::rename(target, old, ec);
    if (ec) {
      discard();
      return std::unexpected(fs_error(ec, target));
    }
  }
  fs::rename(staging, target, ec);
  if (ec) {
    // Kept apart from ec, which still holds the reason the new folder could not move in.
    std::error_code back;
    if (had)
      fs::rename(old, target, back);
    discard();
    return std::unexpected(fs_error(ec, target));
  }
  // The new folder is in place by now, so a failure to delete the old one is not reported.
  if (had)
    fs::remove_all(old, ec);
  return names;
}

std::expected<void, Error> uninstall_theme_extension(const fs::path &themes_folder,
                                                     std::string_view id) {
  const fs::path folder = SELVOR_TRY(extension_folder(themes_folder, id));
  std::error_code ec;
  // For a missing path remove_all sets no error, which makes a second uninstall succeed.
  fs::remove_all(folder, ec);
  if (ec)
    return std::unexpected(fs_error(ec, folder));
  return {};
}

std::expected<std::vector<GalleryExtension>, Error> read_gallery_listing(std::string_view text) {
  // The first character that is not white space picks the reader: "[" means a bare array, and
  // other text, blank text included, goes to the object parser.
  const auto start = text.find_first_not_of(" \t\r\n");
  if (start != std::string_view::npos && text[start] == '[')
    return read_whole<std::vector<GalleryExtension>>(
        text, [](JsonReader &r) { return read_as<std::vector<GalleryExtension>>(r); });
  auto listing = SELVOR_TRY(parse_gallery_listing(text));
  return std::move(listing.data);
}

std::vector<ThemeExtensionMeta> installed_extensions(const fs::path &themes_folder) {
  std::vector<fs::path> entries;
  std::error_code ec;
  // With the error code a missing folder gives an empty range instead of an exception, and so an
  // empty list.
  for (const auto &e : fs::directory_iterator(themes_folder / "vennic-extensions", ec))
    if (!e.path().filename().string().starts_with("."))
      entries.push_back(e.path());
  return read_theme_extension_meta(entries);
}

} // namespace selvor
