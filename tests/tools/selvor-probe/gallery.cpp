/*
 * Lists the theme gallery, installs an extension from it or removes an installed one, working on
 * the themes folder inside the DATA folder. The three commands share one argument reader, and once
 * the arguments are accepted each ends by printing the installed extensions, after a failure as
 * well, so the state left on disk can be seen.
 */
#include "probe.h"

#include "domain/themes/extension_install.h"
#include "features/themes/gallery_requests.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace selvor;
namespace fs = std::filesystem;

struct GalleryArgs {
  fs::path data;
  std::string id;
  // The built-in gallery address holds unless --base replaces it.
  std::string base{gallery::gallery_base_address()};
};

// The --base pair may stand anywhere; the other words keep their order. For install, "D --base U
// x" gives data D, id x and base U. A wrong number of plain words gives nothing, and the caller
// prints its usage.
std::optional<GalleryArgs> read_args(probe::Args args, bool with_id) {
  GalleryArgs out;
  std::vector<std::string_view> plain;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--base" && i + 1 < args.size())
      out.base = std::string(args[++i]);
    else
      plain.push_back(args[i]);
  }
  if (plain.size() != (with_id ? 2u : 1u))
    return std::nullopt;
  out.data = std::string(plain[0]);
  if (with_id)
    out.id = std::string(plain[1]);
  return out;
}

void print_installed(const fs::path &data) {
  std::printf("installed:\n");
  for (const auto &m : installed_extensions(data / "themes")) {
    std::string themes;
    for (const auto &t : m.theme_files)
      themes += (themes.empty() ? "" : ", ") + t;
    std::printf("  %s\t%s\t%s\t%s\n", m.folder_name.c_str(), m.name.c_str(), m.version.c_str(),
                themes.c_str());
  }
}

// Its return value is the exit status, so a command can report a failure and leave in one
// statement.
int fail(const std::string &message, const fs::path &data) {
  std::printf("%s\n", message.c_str());
  print_installed(data);
  return 1;
}

int list(probe::Args args) {
  auto a = read_args(args, false);
  if (!a) {
    std::fprintf(stderr, "usage: selvor-probe gallery list DATA [--base URL]\n");
    return 2;
  }
  auto listing = gallery::fetch_gallery_listing(a->base, "");
  if (!listing)
    return fail(listing.error().text(), a->data);
  for (const auto &e : *listing)
    std::printf("%s\t%s\t%s\n", e.id.c_str(), e.name.c_str(), e.version.c_str());
  print_installed(a->data);
  return 0;
}

int install(probe::Args args) {
  auto a = read_args(args, true);
  if (!a) {
    std::fprintf(stderr, "usage: selvor-probe gallery install DATA ID [--base URL]\n");
    return 2;
  }
  auto listing = gallery::fetch_gallery_listing(a->base, "");
  if (!listing)
    return fail(listing.error().text(), a->data);
  // Points into the listing, which must stay alive and unchanged until the download is done. It
  // stays null when the id is not listed.
  const GalleryExtension *record = nullptr;
  for (const auto &e : *listing)
    if (e.id == a->id)
      record = &e;
  if (!record)
    return fail(a->id + " is not in the listing", a->data);
  // Downloads into the same folder that print_installed reads, so a new extension shows up in the
  // list below.
  auto names = gallery::download_gallery_extension(a->base, *record, a->data / "themes");
  if (!names)
    return fail(record->name + ": " + names.error().text(), a->data);
  std::printf("%s\n", gallery::installed_status(record->name, names->size()).c_str());
  print_installed(a->data);
  return 0;
}

int uninstall(probe::Args args) {
  auto a = read_args(args, true);
  if (!a) {
    std::fprintf(stderr, "usage: selvor-probe gallery uninstall DATA ID\n");
    return 2;
  }
  // The display name is looked up before the removal, since the extension's entry is gone
  // afterwards. An id that isn't installed keeps the id itself as the name in the messages.
  std::string name = a->id;
  for (const auto &m : installed_extensions(a->data / "themes"))
    if (m.folder_name == a->id)
      name = m.name;
  if (auto removed = uninstall_theme_extension(a->data / "themes", a->id); !removed)
    return fail("Couldn't remove " + name + ": " + removed.error().text(), a->data);
  std::printf("Removed %s\n", name.c_str());
  print_installed(a->data);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("gallery list", "gallery list DATA [--base URL]   the theme gallery's listing",
                     list);
SELVOR_PROBE_COMMAND("gallery install",
                     "gallery install DATA ID [--base URL]   install a theme extension", install);
SELVOR_PROBE_COMMAND("gallery uninstall",
                     "gallery uninstall DATA ID   remove an installed theme extension", uninstall);
