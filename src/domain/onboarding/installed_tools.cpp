#include "domain/onboarding/discover.h"

#include "domain/text/unicode_case.h"
#include "domain/url/percent_encoding.h"
#include "platform/data_folders.h"
#include "platform/environment.h"

#include <fmt/format.h>

#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

const ClientToolSpec &yaak_tool() {
  static const ClientToolSpec spec{"Yaak", {"yaak"}, {"Yaak"}, {"app.yaak.desktop"}, {"yaak"}, {}};
  return spec;
}

const ClientToolSpec &bruno_tool() {
  static const ClientToolSpec spec{"Bruno",   {"bruno"}, {"Bruno"}, {"com.usebruno.Bruno"},
                                   {"bruno"}, "bruno"};
  return spec;
}

const ClientToolSpec &postman_tool() {
  static const ClientToolSpec spec{
      "Postman", {"postman"}, {"Postman"}, {"com.getpostman.Postman"}, {"postman"}, "postman"};
  return spec;
}

const ClientToolSpec &insomnia_tool() {
  static const ClientToolSpec spec{
      "Insomnia", {"insomnia"}, {"Insomnia"}, {"rest.insomnia.Insomnia"}, {"insomnia"}, "insomnia"};
  return spec;
}

namespace {

bool path_exists(const fs::path &path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec)) && !ec;
}

bool is_executable_file(const fs::path &path) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  if (ec || !fs::is_regular_file(status))
    return false;
  using fs::perms;
  return (status.permissions() & (perms::owner_exec | perms::group_exec | perms::others_exec)) !=
         perms::none;
}

std::string tool_display(const fs::path &path) { return url::utf8_lossy(path.string()); }

} // namespace

ToolSearchRoots tool_search_roots() {
  ToolSearchRoots roots;
  if (auto path = platform::environment_value("PATH")) {
    std::string_view rest = *path;
    while (true) {
      const auto colon = rest.find(':');
      const auto entry = rest.substr(0, colon);
      if (!entry.empty())
        roots.command_folders.emplace_back(std::string(entry));
      if (colon == std::string_view::npos)
        break;
      rest.remove_prefix(colon + 1);
    }
  }
  const auto home = platform::home_folder();
  if (home)
    for (const char *sub :
         {".local/bin", "bin", ".cargo/bin", ".nix-profile/bin", ".volta/bin", ".npm-global/bin",
          ".local/share/pnpm", ".local/share/flatpak/exports/bin"})
      roots.command_folders.push_back(*home / sub);
  if (auto prefix = platform::environment_value("NPM_CONFIG_PREFIX")) {
    roots.command_folders.push_back(fs::path(*prefix) / "bin");
    roots.command_folders.emplace_back(*prefix);
  }
  roots.command_folders.emplace_back("/var/lib/flatpak/exports/bin");
  roots.command_folders.emplace_back("/snap/bin");

  if (home)
    roots.application_folders.push_back(*home / "Applications");
  for (const char *folder : {"/opt", "/usr/lib", "/usr/local/lib"})
    roots.application_folders.emplace_back(folder);

  if (home) {
    roots.package_folders.push_back(*home / "snap");
    roots.package_folders.push_back(*home / ".var/app");
    roots.package_folders.push_back(*home / ".local/share/flatpak/app");
  }
  roots.package_folders.emplace_back("/snap");
  roots.package_folders.emplace_back("/var/lib/flatpak/app");

  if (home)
    for (const char *sub :
         {"Applications", "AppImages", "Downloads", ".local/bin", "bin", "Desktop",
          ".local/share/applications", ".local/share/flatpak/exports/share/applications"})
      roots.loose_file_folders.push_back(*home / sub);
  roots.loose_file_folders.emplace_back("/usr/share/applications");
  roots.loose_file_folders.emplace_back("/usr/local/share/applications");
  roots.loose_file_folders.emplace_back("/var/lib/flatpak/exports/share/applications");
  return roots;
}

std::optional<std::string> search_tool_roots(const ClientToolSpec &spec,
                                             const ToolSearchRoots &roots) {
  for (const auto &folder : roots.command_folders)
    for (auto name : spec.command_names)
      if (const auto path = folder / name; is_executable_file(path))
        return fmt::format("Found {} launcher at {}", spec.display_name, tool_display(path));

  for (const auto &folder : roots.application_folders)
    for (auto name : spec.install_folder_names)
      for (const auto &path : {folder / name, folder / fs::path(std::string(name) + ".app"),
                               folder / unicode_lower(name)})
        if (path_exists(path))
          return fmt::format("Found {} installation at {}", spec.display_name, tool_display(path));

  std::vector<std::string_view> packages = spec.package_names;
  if (spec.extra_package_name)
    packages.push_back(*spec.extra_package_name);
  packages.insert(packages.end(), spec.desktop_ids.begin(), spec.desktop_ids.end());
  for (const auto &folder : roots.package_folders)
    for (auto name : packages)
      if (const auto path = folder / name; path_exists(path))
        return fmt::format("Found {} package at {}", spec.display_name, tool_display(path));

  for (const auto &folder : roots.loose_file_folders) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
      continue;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec)
        break;
      const std::string name = unicode_lower(url::utf8_lossy(it->path().filename().string()));
      bool match = false;
      for (auto install : spec.install_folder_names)
        match = match || (name.starts_with(unicode_lower(install)) &&
                          (name.ends_with(".appimage") || name.ends_with(".desktop")));
      for (auto id : spec.desktop_ids)
        match = match || name == unicode_lower(id) + ".desktop";
      if (match)
        return fmt::format("Found {} at {}", spec.display_name, tool_display(it->path()));
    }
  }
  return std::nullopt;
}

std::optional<std::string> find_installed_tools(const ClientToolSpec &spec) {
  return search_tool_roots(spec, tool_search_roots());
}

InstallProbe installed_probe(const ClientToolSpec &spec) {
  auto detail = find_installed_tools(spec);
  return {detail.has_value(), std::move(detail)};
}

namespace {

// An environment variable naming an absolute folder; a relative one is ignored, as the base
// directory rules say.
std::optional<fs::path> absolute_variable(const char *name) {
  auto value = platform::environment_value(name);
  if (!value || !fs::path(*value).is_absolute())
    return std::nullopt;
  return fs::path(*value);
}

std::vector<fs::path> existing_folders(const std::vector<fs::path> &candidates) {
  std::vector<fs::path> out;
  std::vector<fs::path> seen;
  for (const auto &candidate : candidates) {
    std::error_code ec;
    if (!fs::is_directory(candidate, ec))
      continue;
    auto real = fs::canonical(candidate, ec);
    if (ec)
      real = candidate;
    if (std::find(seen.begin(), seen.end(), real) != seen.end())
      continue;
    seen.push_back(real);
    out.push_back(candidate);
  }
  return out;
}

std::vector<fs::path> home_folders(const char *variable, const char *home_sub,
                                   const char *flatpak_sub, std::string_view name,
                                   std::string_view flatpak_id, std::string_view snap_name) {
  std::vector<fs::path> candidates;
  if (auto base = absolute_variable(variable))
    candidates.push_back(*base / name);
  if (auto home = platform::home_folder()) {
    candidates.push_back(*home / home_sub / name);
    if (!flatpak_id.empty())
      candidates.push_back(*home / ".var/app" / flatpak_id / flatpak_sub / name);
    if (!snap_name.empty())
      candidates.push_back(*home / "snap" / snap_name / "current" / home_sub / name);
  }
  return existing_folders(candidates);
}

} // namespace

std::vector<fs::path> config_folders(std::string_view name, std::string_view flatpak_id,
                                     std::string_view snap_name) {
  return home_folders("XDG_CONFIG_HOME", ".config", "config", name, flatpak_id, snap_name);
}

std::vector<fs::path> data_folders(std::string_view name, std::string_view flatpak_id,
                                   std::string_view snap_name) {
  return home_folders("XDG_DATA_HOME", ".local/share", "data", name, flatpak_id, snap_name);
}

} // namespace selvor::onboarding
