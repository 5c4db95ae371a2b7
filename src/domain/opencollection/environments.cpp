#include "domain/opencollection/environments.h"

#include "base/read_file.h"
#include "base/try.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/text/ascii.h"
#include "domain/url/percent_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fmt/format.h>
#include <set>
#include <tuple>

namespace selvor::opencollection {

namespace fs = std::filesystem;

std::string id_slug(std::string_view text) {
  std::string out;
  // Walks code points so that each non-ASCII character gives one "-".
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += ascii_lower(static_cast<char>(c));
    } else if ((c & 0xC0) != 0x80) {
      out += '-';
    }
  }
  return out;
}

bool is_valid_utf8(std::string_view text) { return url::is_valid_utf8(text); }

std::expected<std::string, Error> read_utf8_file(const fs::path &path) {
  auto text = SELVOR_TRY(read_whole_file(path));
  if (!is_valid_utf8(text)) {
    return std::unexpected(std::string(invalid_utf8_message));
  }
  return text;
}

namespace {

// The name without its last extension; a name whose only dot is its first character is its
// own stem.
std::string file_stem(const fs::path &path) { return path.stem().string(); }

bool has_yml_extension(const fs::path &path) {
  const std::string ext = path.extension().string();
  return ext.size() == 4 && iequals_ascii(ext, ".yml");
}

} // namespace

bool is_local_overlay_file(const fs::path &path) {
  const std::string stem = file_stem(path.filename());
  return !stem.empty() && is_valid_utf8(stem) && ascii_lower(stem).ends_with(".local");
}

fs::path environment_local_path(const fs::path &file) {
  std::string stem = file.has_filename() ? file_stem(file.filename()) : std::string();
  if (stem.empty() || !is_valid_utf8(stem)) {
    stem = "Environment";
  }
  return file.parent_path() / (stem + ".local.yml");
}

std::string environment_default_name(std::string_view stem) {
  return stem.empty() || !is_valid_utf8(stem) ? std::string("Environment") : std::string(stem);
}

std::string environment_id_for_file(std::string_view collection_id, std::string_view name) {
  return std::string(collection_id) + "/oc-env-" + id_slug(name);
}

std::vector<std::string> environment_ids_for_files(std::string_view collection_id,
                                                   const std::vector<CollectionEnvironment> &envs) {
  const std::string prefix =
      collection_id.empty() ? std::string("oc-env-") : std::string(collection_id) + "/oc-env-";
  std::vector<std::string> plain(envs.size());
  std::vector<std::size_t> order(envs.size());
  for (std::size_t i = 0; i < envs.size(); ++i) {
    plain[i] = prefix + id_slug(envs[i].name);
    order[i] = i;
  }
  // Alike ids side by side, each run in name order (its first keeps the plain id), one name
  // repeated in list order.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::tie(plain[a], envs[a].name) < std::tie(plain[b], envs[b].name);
  });
  std::vector<std::string> ids = plain;
  std::set<std::string> taken(plain.begin(), plain.end());
  for (std::size_t k = 1; k < order.size(); ++k) {
    const std::size_t i = order[k];
    if (plain[i] != plain[order[k - 1]])
      continue;
    // Numbered past a plain id another name has ("Dev 1 2").
    for (int n = 2; !taken.insert(ids[i] = fmt::format("{}-{}", plain[i], n)).second; ++n) {
    }
  }
  return ids;
}

std::expected<CollectionEnvironment, Error> parse_environment_file(std::string_view text,
                                                                   std::string_view default_name) {
  auto file = environment_file_from_text(text);
  if (!file) {
    return std::unexpected(file.error().text());
  }
  if (!file->name && !file->variables) {
    return std::unexpected(std::string("not an environment file: neither `name` nor `variables`"));
  }
  CollectionEnvironment env;
  env.name = file->name && !is_blank(*file->name) ? *file->name : std::string(default_name);
  // From the name, not the file name, as `environment_id_for_file` forms it: a renamed file
  // keeps the id that the session's selection names.
  env.id = "oc-env-" + id_slug(env.name);
  if (file->variables) {
    env.variables = env_vars_from_rows(*file->variables);
  }
  return env;
}

std::vector<CollectionEnvironment> read_environments(const fs::path &collection_folder,
                                                     std::vector<SkippedFile> &skipped) {
  std::vector<CollectionEnvironment> out;
  auto skip = [&](const fs::path &path, const std::string &reason) {
    std::fprintf(stderr, "Skipping %s: %s\n", path.string().c_str(), reason.c_str());
    skipped.push_back({path.string(), reason});
  };
  const fs::path folder = collection_folder / "environments";
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(folder, ec))) {
    skip(folder, std::string(link_left_out));
    return out;
  }
  fs::directory_iterator it(folder, ec);
  if (ec) {
    return out;
  }
  std::vector<fs::path> paths, links;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      break;
    }
    std::error_code entry_ec;
    const bool environment_file =
        has_yml_extension(it->path()) && !is_local_overlay_file(it->path());
    if (it->is_symlink(entry_ec)) {
      // Named, never read: its target may lie anywhere. An overlay is named where it is read.
      if (environment_file)
        links.push_back(it->path());
      continue;
    }
    if (!it->is_regular_file(entry_ec) || entry_ec) {
      continue;
    }
    if (environment_file) {
      paths.push_back(it->path());
    }
  }
  std::sort(paths.begin(), paths.end());
  std::sort(links.begin(), links.end());
  for (const auto &link : links)
    skip(link, std::string(link_left_out));
  for (const auto &path : paths) {
    auto text = read_utf8_file(path);
    if (!text) {
      skip(path, text.error().message);
      continue;
    }
    const std::string default_name = environment_default_name(file_stem(path.filename()));
    auto env = parse_environment_file(*text, default_name);
    if (!env) {
      skip(path, env.error().message);
      continue;
    }
    const fs::path overlay_path = environment_local_path(path);
    std::error_code link_ec;
    if (fs::is_symlink(fs::symlink_status(overlay_path, link_ec))) {
      skip(overlay_path, std::string(link_left_out));
    } else if (auto overlay_text = read_utf8_file(overlay_path)) {
      if (auto overlay = parse_environment_file(*overlay_text, default_name)) {
        for (auto &var : overlay->variables) {
          var.local = true;
          env->variables.push_back(std::move(var));
        }
      } else {
        skip(overlay_path, overlay.error().message);
      }
    }
    out.push_back(std::move(*env));
  }
  // Names that slug alike ("Dev 1", "Dev-1") must not share an id.
  auto ids = environment_ids_for_files("", out);
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i].id = std::move(ids[i]);
  return out;
}

} // namespace selvor::opencollection
