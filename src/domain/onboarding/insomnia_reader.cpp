#include "base/read_file.h"
#include "base/try.h"
#include "domain/import/insomnia/insomnia_templates.h"
#include "domain/json/reader.h"
#include "domain/onboarding/discover.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/percent_encoding.h"
#include "domain/yaml/yaml_json.h"
#include "platform/environment.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <set>
#include <system_error>
#include <unordered_map>

namespace selvor::onboarding {

namespace fs = std::filesystem;

namespace {

struct CollectionType {
  std::string_view collection;
  std::string_view type;
};

// The collections an export carries, in the order it lists them.
constexpr std::array exported{
    CollectionType{"Workspace", "workspace"},
    CollectionType{"Request", "request"},
    CollectionType{"RequestGroup", "request_group"},
    CollectionType{"Environment", "environment"},
    CollectionType{"CookieJar", "cookie_jar"},
    CollectionType{"ApiSpec", "api_spec"},
    CollectionType{"UnitTestSuite", "unit_test_suite"},
    CollectionType{"UnitTest", "unit_test"},
    CollectionType{"GrpcRequest", "grpc_request"},
    CollectionType{"WebSocketRequest", "websocket_request"},
    CollectionType{"SocketIORequest", "socketio_request"},
    CollectionType{"McpRequest", "mcp_request"},
};

constexpr std::array<std::string_view, 4> skipped_kinds{"GrpcRequest", "WebSocketRequest",
                                                        "SocketIORequest", "McpRequest"};

const std::string *text_of(const JsonValue &document, std::string_view name) {
  const auto *value = document.is_object() ? document.find(name) : nullptr;
  return value && value->is_string() ? &value->text() : nullptr;
}

std::string display(const fs::path &path) { return url::utf8_lossy(path.string()); }

const InsomniaCollection &collection_of(const InsomniaStore &store, std::string_view name) {
  static const InsomniaCollection none;
  const auto found = store.collections.find(name);
  return found == store.collections.end() ? none : found->second;
}

} // namespace

InsomniaCollection parse_nedb_text(std::string_view text) {
  InsomniaCollection out;
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    line = trim_ascii(line);
    if (line.empty())
      continue;
    auto value = parse_json(line, JsonSyntax::strict);
    if (!value || !value->is_object())
      continue;
    if (value->find("$$indexCreated") || value->find("$$indexRemoved"))
      continue;
    const auto *id = text_of(*value, "_id");
    if (!id)
      continue;
    const auto *deleted = value->find("$$deleted");
    if (deleted && deleted->type() == JsonValue::Type::boolean && deleted->as_bool()) {
      out.erase(*id);
      continue;
    }
    std::string key = *id;
    out.insert_or_assign(std::move(key), std::move(*value));
  }
  return out;
}

std::expected<InsomniaCollection, Error> read_insomnia_collection(const fs::path &folder,
                                                                  std::string_view name) {
  const auto file = folder / fmt::format("insomnia.{}.db", name);
  if (is_plain_file(file)) {
    auto bytes = read_whole_file(file);
    if (!bytes)
      return std::unexpected(
          fmt::format("Could not read {}: {}", display(file), bytes.error().message));
    return parse_nedb_text(*bytes);
  }
  fs::path documents = folder / ".insomnia" / name;
  if (!is_folder_path(documents))
    documents = folder / name;
  if (!is_folder_path(documents))
    return std::unexpected(fmt::format("Could not read {}: not found", display(file)));
  std::error_code ec;
  fs::directory_iterator it(documents, ec);
  if (ec)
    return std::unexpected(fmt::format("Could not read {}: {}", display(documents), ec.message()));
  InsomniaCollection out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec)
      break;
    const auto &path = it->path();
    const std::string extension = ascii_lower(path.extension().string());
    if (!is_plain_file(path) ||
        (extension != ".yaml" && extension != ".yml" && extension != ".json"))
      continue;
    const std::string stem = path.stem().string();
    if (!url::is_valid_utf8(stem))
      continue;
    auto text = whole_file_if_readable(path);
    if (!text)
      continue;
    auto value = yaml::parse_yaml_as_json(*text);
    if (!value || !value->is_object())
      continue;
    const auto *id = text_of(*value, "_id");
    std::string key = id ? *id : stem;
    out.insert_or_assign(std::move(key), std::move(*value));
  }
  return out;
}

std::expected<InsomniaStore, Error> read_insomnia_store(const fs::path &folder) {
  auto workspaces = SELVOR_TRY(read_insomnia_collection(folder, "Workspace"));
  InsomniaStore store;
  store.workspaces = std::move(workspaces);
  for (std::string_view name :
       {std::string_view("Project"), std::string_view("Request"), std::string_view("RequestGroup")})
    if (auto read = read_insomnia_collection(folder, name))
      store.collections.emplace(std::string(name), std::move(*read));
  for (std::size_t i = 3; i < exported.size(); ++i)
    if (auto read = read_insomnia_collection(folder, exported[i].collection))
      store.collections.emplace(std::string(exported[i].collection), std::move(*read));
  return store;
}

std::expected<std::vector<InsomniaWorkspace>, Error>
list_insomnia_workspaces(const fs::path &folder) {
  const auto store = SELVOR_TRY(read_insomnia_store(folder));
  return list_insomnia_workspaces(store);
}

std::vector<InsomniaWorkspace> list_insomnia_workspaces(const InsomniaStore &store) {
  const auto *workspaces = &store.workspaces;
  const auto &projects = collection_of(store, "Project");
  std::unordered_map<std::string, std::string> project_names;
  for (const auto &[id, document] : projects)
    if (const auto *name = text_of(document, "name"))
      project_names[id] = *name;

  const auto &requests = collection_of(store, "Request");
  const auto &groups = collection_of(store, "RequestGroup");
  std::unordered_map<std::string, std::string> parents;
  for (const auto *collection : {&requests, &groups})
    for (const auto &[id, document] : *collection)
      if (const auto *parent = text_of(document, "parentId"))
        parents[id] = *parent;

  const auto workspace_of = [&](const std::string &id, const JsonValue &document) {
    const auto *parent = text_of(document, "parentId");
    std::string current = parent ? *parent : std::string();
    for (int steps = 0; steps < 1001; ++steps) {
      const auto next = parents.find(current);
      if (next == parents.end())
        break;
      current = next->second;
      if (current == id)
        break;
    }
    return current;
  };

  std::unordered_map<std::string, std::uint64_t> request_counts;
  std::unordered_map<std::string, std::uint64_t> skipped_counts;
  for (const auto &[id, document] : requests)
    ++request_counts[workspace_of(id, document)];
  for (auto kind : skipped_kinds)
    for (const auto &[id, document] : collection_of(store, kind))
      ++skipped_counts[workspace_of(id, document)];

  std::vector<InsomniaWorkspace> out;
  for (const auto &[id, document] : *workspaces) {
    const auto *scope_text = text_of(document, "scope");
    const std::string scope = scope_text ? *scope_text : "collection";
    if (scope == "mock-server")
      continue;
    InsomniaWorkspace workspace;
    workspace.id = id;
    const auto *name = text_of(document, "name");
    workspace.name = name && !is_blank(*name) ? std::string(trim_unicode(*name))
                                              : std::string("Untitled workspace");
    if (const auto *parent = text_of(document, "parentId"))
      if (const auto project = project_names.find(*parent);
          project != project_names.end() && !is_blank(project->second))
        workspace.project = project->second;
    workspace.request_count = request_counts[id];
    workspace.skipped_count = skipped_counts[id];
    const std::string requests_text = fmt::format(
        "{} {}", workspace.request_count, workspace.request_count == 1 ? "request" : "requests");
    if (scope == "environment")
      workspace.summary = "Global environments";
    else if (scope == "design")
      workspace.summary = "Design document \u2022 " + requests_text;
    else
      workspace.summary = requests_text;
    if (workspace.skipped_count != 0)
      workspace.summary +=
          fmt::format(" \u2022 {} gRPC/WebSocket/other (skipped)", workspace.skipped_count);
    out.push_back(std::move(workspace));
  }
  std::stable_sort(out.begin(), out.end(), [](const auto &a, const auto &b) {
    return importing::insomnia_workspace_less({a.name, a.project}, {b.name, b.project});
  });
  return out;
}

JsonValue insomnia_export_resource(const JsonValue &document, std::string_view type) {
  std::vector<JsonMember> members;
  if (document.is_object())
    for (const auto &member : document.members())
      if (member.name != "type" && member.name != "_type")
        members.push_back(member);
  members.push_back({"_type", JsonValue::string(std::string(type))});
  return JsonValue::object(std::move(members));
}

std::expected<JsonValue, Error> build_insomnia_export(const InsomniaStore &store,
                                                      std::string_view workspace_id) {
  const auto *workspaces = &store.workspaces;
  const auto workspace = workspaces->find(std::string(workspace_id));
  if (workspace == workspaces->end())
    return std::unexpected(std::string("That Insomnia workspace no longer exists"));

  std::vector<const InsomniaCollection *> collections;
  std::map<std::string, std::vector<std::pair<const JsonValue *, std::string_view>>> children;
  collections.reserve(exported.size());
  for (std::size_t i = 1; i < exported.size(); ++i)
    collections.push_back(&collection_of(store, exported[i].collection));
  for (std::size_t i = 1; i < exported.size(); ++i)
    for (const auto &[id, document] : *collections[i - 1]) {
      const auto *parent = text_of(document, "parentId");
      children[parent ? *parent : std::string()].emplace_back(&document, exported[i].type);
    }

  std::vector<JsonValue> resources;
  resources.push_back(insomnia_export_resource(workspace->second, "workspace"));
  std::vector<std::string> stack{std::string(workspace_id)};
  std::set<std::string> visited;
  while (!stack.empty()) {
    std::string id = std::move(stack.back());
    stack.pop_back();
    if (!visited.insert(id).second)
      continue;
    const auto found = children.find(id);
    if (found == children.end())
      continue;
    const auto list = std::move(found->second);
    children.erase(found);
    for (const auto &[document, type] : list) {
      resources.push_back(insomnia_export_resource(*document, type));
      if (const auto *child_id = text_of(*document, "_id"))
        stack.push_back(*child_id);
    }
  }
  return JsonValue::object(
      {{"_type", JsonValue::string("export")},
       {"__export_format", JsonValue::number("4")},
       {"__export_source", JsonValue::string("insomnia.desktop.app (local data)")},
       {"resources", JsonValue::array(std::move(resources))}});
}

bool is_insomnia_document_folder(const fs::path &folder) {
  if (is_folder_path(folder / ".insomnia" / "Workspace"))
    return true;
  return folder.filename() == ".insomnia" && is_folder_path(folder / "Workspace");
}

std::vector<fs::path> insomnia_data_folders() {
  std::vector<fs::path> candidates;
  if (auto path = platform::environment_value("INSOMNIA_DATA_PATH"))
    candidates.emplace_back(*path);
  for (auto &folder : config_folders("Insomnia", "rest.insomnia.Insomnia", "insomnia"))
    candidates.push_back(std::move(folder));
  std::vector<fs::path> out;
  std::vector<fs::path> seen;
  for (auto &candidate : candidates) {
    if (!is_plain_file(candidate / "insomnia.Workspace.db"))
      continue;
    std::error_code ec;
    auto real = fs::canonical(candidate, ec);
    if (ec)
      real = candidate;
    if (std::find(seen.begin(), seen.end(), real) != seen.end())
      continue;
    seen.push_back(std::move(real));
    out.push_back(std::move(candidate));
  }
  return out;
}

InstallProbe detect_insomnia_install() {
  const auto folders = insomnia_data_folders();
  if (!folders.empty())
    return {true, "Found Insomnia data at " + display(folders.front())};
  return installed_probe(insomnia_tool());
}

InsomniaScan scan_insomnia_store() {
  InsomniaScan scan;
  auto probe = detect_insomnia_install();
  scan.installed = probe.found;
  scan.install_note = std::move(probe.detail);
  const auto folders = insomnia_data_folders();
  if (folders.empty())
    return scan;
  scan.data_folder = folders.front();
  auto listed = list_insomnia_workspaces(folders.front());
  if (listed)
    scan.workspaces = std::move(*listed);
  else
    scan.error = listed.error().message;
  return scan;
}

} // namespace selvor::onboarding
