/*
 * Asks the release feed for an update and, in the second command, downloads, verifies and stages
 * it under a given root. Both commands share one option reader, whose defaults are the stable
 * channel and the version of this build. Staging runs in a fixed order: read the key, fetch the
 * release, download the archive, then stage it with the key. Any step that fails prints its error
 * to standard output and ends the command with 1.
 */
#include "probe.h"

#include "app/build_info.h"
#include "domain/update/minisign.h"
#include "update/release_check.h"
#include "update/update_download.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// The initial values apply when an option is absent; words that are no option collect in rest, and
// the caller decides how many are allowed.
struct CheckOptions {
  std::string channel = "stable";
  std::string installed{selvor::version()};
  std::string pubkey;
  std::vector<std::string> rest;
};

// False means that an option stood last with no value after it.
bool read_options(probe::Args args, CheckOptions &o) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    // Moves the loop's own index forward, so the value is not looked at again as an argument.
    auto take = [&](std::string &into) {
      if (i + 1 >= args.size())
        return false;
      into = std::string(args[++i]);
      return true;
    };
    if (args[i] == "--channel") {
      if (!take(o.channel))
        return false;
    } else if (args[i] == "--installed") {
      if (!take(o.installed))
        return false;
    } else if (args[i] == "--pubkey") {
      if (!take(o.pubkey))
        return false;
    } else {
      o.rest.emplace_back(args[i]);
    }
  }
  return true;
}

int check(probe::Args args) {
  CheckOptions o;
  if (!read_options(args, o) || !o.rest.empty()) {
    std::fprintf(stderr, "usage: selvor-probe update check [--channel C] [--installed V]\n");
    return 2;
  }
  auto found = selvor::update::fetch_latest_release(o.channel, o.installed);
  if (!found) {
    std::printf("error: %s\n", found.error().message.c_str());
    return 1;
  }
  // Two layers: the outer one tells whether the request worked, the inner one whether there is an
  // update. Having none is a success here.
  if (!*found) {
    std::printf("none\n");
    return 0;
  }
  std::printf("update %s %s %s\n", (*found)->version.text().c_str(), (*found)->url.c_str(),
              (*found)->asset_name.c_str());
  return 0;
}

// The key as a file's text, or the key line itself.
std::string key_text(const std::string &arg) {
  // Whatever cannot be opened as a file is taken to be the key itself, so the caller's key parser
  // reports a mistyped path.
  std::ifstream in(arg);
  if (!in)
    return arg;
  return {std::istreambuf_iterator<char>(in), {}};
}

int stage(probe::Args args) {
  CheckOptions o;
  if (!read_options(args, o) || o.rest.size() != 1 || o.pubkey.empty()) {
    std::fprintf(stderr, "usage: selvor-probe update stage ROOT --pubkey KEY [--channel C] "
                         "[--installed V]\n");
    return 2;
  }
  std::filesystem::path root(o.rest[0]);
  // Read before the feed is asked, so a bad key ends the command without a download.
  auto key = selvor::read_minisign_key(key_text(o.pubkey));
  if (!key) {
    std::printf("error: %s\n", key.error().message.c_str());
    return 1;
  }
  auto found = selvor::update::fetch_latest_release(o.channel, o.installed);
  if (!found) {
    std::printf("error: %s\n", found.error().message.c_str());
    return 1;
  }
  // There is nothing to stage, so this counts as a failure, unlike in the check.
  if (!*found) {
    std::printf("none\n");
    return 1;
  }
  // The download wants a shared counter to report to; its value is not read here.
  auto progress = std::make_shared<std::atomic<std::uint64_t>>(selvor::update::progress_unknown);
  auto archive = selvor::update::download_update(root, **found, progress);
  if (!archive) {
    std::printf("error: %s\n", archive.error().message.c_str());
    return 1;
  }
  // The key is used at this point, after the download has finished.
  auto helper = selvor::update::stage_update(root, **found, *archive, *key);
  if (!helper) {
    std::printf("error: %s\n", helper.error().message.c_str());
    return 1;
  }
  std::printf("staged %s %s\n", (*found)->version.text().c_str(), helper->c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("update check",
                     "update check [--channel C] [--installed V]   ask the release feed", check);
SELVOR_PROBE_COMMAND("update stage",
                     "update stage ROOT --pubkey KEY [--channel C] [--installed V]   download, "
                     "verify and stage the feed's update into ROOT",
                     stage);
