#include "base/read_file.h"
#include "domain/json/reader.h"
#include "domain/onboarding/discover.h"
#include "domain/onboarding/postman/history_item.h"
#include "domain/opencollection/collection_folder.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "domain/yaml/yaml_json.h"
#include "domain/yaml/yaml_parse.h"

#include <fmt/format.h>

#include <set>
#include <system_error>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

bool is_skipped_folder(const fs::path &path) {
  const auto name = path.filename();
  return name == "node_modules" || name == ".selvor" || name == ".git";
}

std::string folder_display_name(const fs::path &path) {
  const auto name = path.filename();
  if (!name.empty() && name != "." && name != "..")
    return url::utf8_lossy(name.string());
  return url::utf8_lossy(path.string());
}

// A trimmed string member that is not blank.
std::optional<std::string> text_member(const JsonValue *object, std::string_view name) {
  if (!object || !object->is_object())
    return std::nullopt;
  const auto *value = object->find(name);
  if (!value || !value->is_string() || is_blank(value->text()))
    return std::nullopt;
  return std::string(trim_unicode(value->text()));
}

// Listing order, each folder entry that is a real folder (not a link).
template <class Visit> void each_subfolder(const fs::path &folder, Visit visit) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      return;
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (!status_ec && fs::is_directory(status))
      visit(it->path());
  }
}

void collect_bruno_folders(const fs::path &folder, int depth, std::vector<fs::path> &out) {
  if (depth >= 5 || is_skipped_folder(folder))
    return;
  if (is_plain_file(folder / "opencollection.yml"))
    return;
  if (is_plain_file(folder / "bruno.json")) {
    out.push_back(folder);
    return;
  }
  each_subfolder(folder, [&](const fs::path &sub) { collect_bruno_folders(sub, depth + 1, out); });
}

bool has_extension(const fs::path &name, std::string_view extension) {
  const std::string text = name.string();
  const auto dot = text.rfind('.');
  return dot != std::string::npos && dot != 0 &&
         std::string_view(text).substr(dot + 1) == extension;
}

// The request files the import brings: the collection's and folders' own settings files and
// the environments folder hold none.
void count_request_files(const fs::path &folder, std::string_view extension, int depth,
                         std::uint64_t &count) {
  if (depth >= 9 || is_skipped_folder(folder) ||
      (depth == 1 && folder.filename() == "environments"))
    return;
  const std::string folder_file = "folder." + std::string(extension);
  const std::string collection_file =
      extension == "bru" ? std::string("collection.bru") : std::string("opencollection.yml");
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec)
    return;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      return;
    std::error_code status_ec;
    const auto status = it->symlink_status(status_ec);
    if (!status_ec && fs::is_directory(status)) {
      count_request_files(it->path(), extension, depth + 1, count);
      continue;
    }
    const auto name = it->path().filename();
    // Deeper down a collection.bru is a request to the import; an opencollection.yml never is.
    if (has_extension(name, extension) && name != folder_file &&
        !(name == collection_file && (depth == 0 || extension == "yml")))
      ++count;
  }
}

std::string candidate_key(const fs::path &path) {
  std::string key = url::utf8_lossy(normalize_candidate_path(path).string());
  std::replace(key.begin(), key.end(), '\\', '/');
  while (!key.empty() && key.back() == '/')
    key.pop_back();
  return ascii_lower(key);
}

struct Candidate {
  fs::path path;
  std::optional<std::string> hint;
  BrunoCandidateOrigin origin;
};

std::optional<JsonValue> parse_yaml_file(const fs::path &path) {
  auto text = read_small_text_file(path);
  if (!text)
    return std::nullopt;
  auto value = yaml::parse_yaml_as_json(*text);
  if (!value)
    return std::nullopt;
  return std::move(*value);
}

} // namespace

std::string_view bruno_origin_label(BrunoCandidateOrigin origin) {
  switch (origin) {
  case BrunoCandidateOrigin::recently_opened:
    return "recently opened in Bruno";
  case BrunoCandidateOrigin::workspace:
    return "in Bruno workspace";
  case BrunoCandidateOrigin::default_folder:
    return "in Bruno's default folder";
  }
  return {};
}

std::filesystem::path normalize_candidate_path(const fs::path &path) {
  std::error_code ec;
  auto canonical = fs::canonical(path, ec);
  return ec ? path : canonical;
}

std::optional<fs::path> find_bruno_data_folder() {
  auto folders = config_folders("bruno", "com.usebruno.Bruno", "bruno");
  if (folders.empty())
    return std::nullopt;
  return folders.front();
}

InstallProbe detect_bruno_installation() {
  if (auto folder = find_bruno_data_folder())
    return {true, fmt::format("Found Bruno user data at {}", url::utf8_lossy(folder->string()))};
  return installed_probe(bruno_tool());
}

BrunoCollectionEntry inspect_bruno_candidate(const fs::path &given, std::optional<std::string> hint,
                                             BrunoCandidateOrigin origin) {
  BrunoCollectionEntry entry;
  entry.path = normalize_candidate_path(given);
  entry.origin = origin;
  const std::string fallback = hint && !is_blank(*hint) ? *hint : folder_display_name(entry.path);
  entry.name = fallback;
  std::error_code ec;
  const auto status = fs::status(entry.path, ec);
  if (ec || !fs::exists(status)) {
    entry.kind = BrunoEntryKind::missing;
    entry.detail = std::string(bruno_origin_label(origin));
    return entry;
  }
  if (!fs::is_directory(status)) {
    entry.kind = BrunoEntryKind::unusable;
    entry.detail = "not a directory";
    return entry;
  }
  if (is_plain_file(entry.path / "opencollection.yml")) {
    const auto document = parse_yaml_file(entry.path / "opencollection.yml");
    if (document)
      if (const auto *info = document->is_object() ? document->find("info") : nullptr;
          info && info->is_object())
        if (const auto *name = info->find("name");
            name && name->is_string() && !is_blank(name->text()))
          entry.name = name->text();
    entry.kind = BrunoEntryKind::open_collection;
    count_request_files(entry.path, "yml", 0, entry.request_count);
  } else if (is_plain_file(entry.path / "bruno.json")) {
    if (auto text = whole_file_if_readable(entry.path / "bruno.json"))
      if (auto document = parse_json(*text, JsonSyntax::strict); document && document->is_object())
        if (const auto *name = document->find("name");
            name && name->is_string() && !is_blank(name->text()))
          entry.name = name->text();
    entry.kind = BrunoEntryKind::bruno;
    count_request_files(entry.path, "bru", 0, entry.request_count);
  } else {
    entry.kind = BrunoEntryKind::unusable;
    entry.detail = fmt::format("no collection marker \u00b7 {}", bruno_origin_label(origin));
    return entry;
  }
  const std::string count = entry.request_count == 1
                                ? std::string("1 request file")
                                : fmt::format("{} request files", entry.request_count);
  entry.detail = fmt::format("{} \u00b7 {}", count, bruno_origin_label(origin));
  return entry;
}

std::vector<BrunoCollectionEntry> discover_bruno_collections(const fs::path &data) {
  std::vector<Candidate> candidates;
  std::optional<fs::path> configured_workspace;
  std::optional<fs::path> default_folder;

  if (auto text = read_small_text_file(data / "preferences.json"))
    if (auto document = parse_json(*text, JsonSyntax::strict); document && document->is_object()) {
      if (const auto *recent = document->find("lastOpenedCollections");
          recent && recent->is_array())
        for (const auto &item : recent->items())
          if (item.is_string() && !is_blank(item.text()))
            candidates.push_back({fs::path(std::string(trim_unicode(item.text()))), std::nullopt,
                                  BrunoCandidateOrigin::recently_opened});
      const auto *preferences = document->find("preferences");
      const auto *general =
          preferences && preferences->is_object() ? preferences->find("general") : nullptr;
      if (auto workspace = text_member(general, "defaultWorkspacePath"))
        configured_workspace = fs::path(*workspace);
      if (auto location = text_member(general, "defaultLocation"))
        default_folder = fs::path(*location);
      else if (auto other = text_member(general, "defaultCollectionLocation"))
        default_folder = fs::path(*other);
    }

  std::vector<fs::path> workspace_choices;
  if (configured_workspace)
    workspace_choices.push_back(*configured_workspace);
  for (int n = 99; n >= 1; --n)
    workspace_choices.push_back(data / fmt::format("default-workspace-{}", n));
  workspace_choices.push_back(data / "default-workspace");
  for (const auto &folder : workspace_choices) {
    if (!is_plain_file(folder / "workspace.yml"))
      continue;
    auto text = read_small_text_file(folder / "workspace.yml");
    std::optional<yaml::YamlNode> document;
    if (text)
      if (auto parsed = yaml::parse_yaml_text(*text))
        document = std::move(*parsed);
    const auto *collections = document ? document->find("collections") : nullptr;
    if (collections && collections->is_sequence())
      for (const auto &item : collections->items)
        if (auto entry = workspace_collection_entry(item, folder))
          candidates.push_back(
              {std::move(entry->second), std::move(entry->first), BrunoCandidateOrigin::workspace});
    break;
  }

  if (default_folder && is_folder_path(*default_folder)) {
    if (auto scan = opencollection::scan_for_collections(*default_folder))
      for (const auto &found : scan->found)
        candidates.push_back(
            {fs::path(found.path), std::nullopt, BrunoCandidateOrigin::default_folder});
    std::vector<fs::path> folders;
    collect_bruno_folders(*default_folder, 0, folders);
    for (auto &folder : folders)
      candidates.push_back({std::move(folder), std::nullopt, BrunoCandidateOrigin::default_folder});
  }

  std::set<std::string> seen;
  std::vector<BrunoCollectionEntry> out;
  for (auto &candidate : candidates) {
    if (!seen.insert(candidate_key(candidate.path)).second)
      continue;
    out.push_back(
        inspect_bruno_candidate(candidate.path, std::move(candidate.hint), candidate.origin));
  }
  return out;
}

} // namespace selvor::onboarding
