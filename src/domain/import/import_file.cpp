/*
 * Recognises an exported file by its content and hands it to the matching importer. import_file
 * turns away curl commands, parses the text as JSON or else YAML, turns away Swagger, and then
 * dispatches on what sniff_import_format makes of the top-level keys. Text and parsed documents
 * are judged without touching the disk; only collection_folder_kind looks there, climbing from a
 * path to the root of its Bruno collection.
 */
#include "domain/import/import_file.h"

#include "domain/json/reader.h"
#include "domain/yaml/yaml_json.h"

#include <fmt/format.h>

namespace selvor::importing {
namespace {

namespace fs = std::filesystem;

// Searched for inside "type", so a value such as "collection.insomnia.rest/5.0" matches whatever
// stands before or after it.
constexpr std::string_view insomnia_v5_marker = ".insomnia.rest/5";

// False for a missing member as well as for one of another type.
bool member_is(const JsonValue &object, std::string_view name, JsonValue::Type type) {
  const JsonValue *member = object.find(name);
  return member && member->type() == type;
}

bool has(const JsonValue &object, std::string_view name) { return object.find(name) != nullptr; }

// The first line that is neither blank nor a shell comment runs curl ("curl", "/usr/bin/curl"):
// a file of commands saved from a terminal or a shell script.
bool holds_curl_commands(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line needs its own case: npos + 1 wraps to 0, which would leave the text whole and
    // the loop without an end.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const std::size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos || line[start] == '#')
      continue;
    line = line.substr(start);
    std::string_view word = line.substr(0, line.find_first_of(" \t\r"));
    if (const std::size_t slash = word.rfind('/'); slash != std::string_view::npos)
      word = word.substr(slash + 1);
    return word == "curl";
  }
  return false;
}

// Exists and is not a folder; a link is judged by what it points at, a folder behind one
// counts as no file.
bool holds_file(const fs::path &folder, std::string_view name) {
  // With the error code a missing or unreadable path answers false instead of throwing.
  std::error_code ec;
  const fs::file_status status = fs::status(folder / name, ec);
  return !ec && fs::exists(status) && !fs::is_directory(status);
}

// Case matters, and a name that is only ".bru" does not count, since its dot is the first
// character and starts no extension.
bool names_a_bruno_file(const fs::path &path) {
  const std::string name = path.filename().string();
  if (name == "bruno.json")
    return true;
  const auto dot = name.rfind('.');
  return dot != std::string::npos && dot != 0 && name != ".." && name.substr(dot + 1) == "bru";
}

} // namespace

// The first match wins, so the order is part of the rule: keys particular to one format are tried
// before general ones such as "values" or "items". The type counts as well: "resources" as an
// object can mean Yaak, as an array Insomnia.
ImportSource sniff_import_format(const JsonValue &document) {
  using T = JsonValue::Type;
  if (!document.is_object())
    return ImportSource::Unrecognized;
  if (member_is(document, "openapi", T::string))
    return ImportSource::OpenApi;
  if (has(document, "yaakSchema") && member_is(document, "resources", T::object))
    return ImportSource::YaakWorkspace;
  if (const JsonValue *type = document.find("type");
      type && type->is_string() && type->text().find(insomnia_v5_marker) != std::string::npos)
    return ImportSource::Insomnia;
  if (member_is(document, "resources", T::array)) {
    const JsonValue *type = document.find("_type");
    if ((type && type->is_string() && type->text() == "export") || has(document, "__export_format"))
      return ImportSource::Insomnia;
  }
  const JsonValue *body = &document;
  // Postman's API wraps a collection as {"collection": {...}}. The checks from here on look inside
  // the wrapper; those above see only the outer object.
  if (const JsonValue *wrapped = document.find("collection")) {
    if (!wrapped->is_object())
      return ImportSource::Unrecognized;
    body = wrapped;
  }
  if (const JsonValue *info = body->find("info"); info && info->is_object() && has(*info, "schema"))
    return ImportSource::PostmanCollection;
  // One letter separates the formats: "item" beside "info" is Postman, "items" is Bruno.
  if (member_is(*body, "item", T::array) && has(*body, "info"))
    return ImportSource::PostmanCollection;
  if (member_is(*body, "values", T::array))
    return ImportSource::PostmanEnvironment;
  if (member_is(*body, "items", T::array))
    return ImportSource::BrunoCollection;
  if (member_is(*body, "variables", T::array))
    return ImportSource::BrunoEnvironment;
  return ImportSource::Unrecognized;
}

ImportAnswer import_file(std::string_view text, const ImportOptions &options) {
  // Curl comes in by paste, one command at a time; the file is neither JSON nor YAML to read.
  if (holds_curl_commands(text))
    return std::unexpected(std::string(curl_file_message));
  JsonValue document;
  // Strict JSON goes first and YAML takes whatever it refuses. When both fail, the message is the
  // YAML parser's.
  if (auto json = parse_json(text, JsonSyntax::strict)) {
    document = std::move(*json);
  } else if (auto yaml = yaml::parse_yaml_as_json(text)) {
    document = std::move(*yaml);
  } else {
    return std::unexpected(fmt::format("Not a JSON or YAML file: {}", yaml.error().message));
  }
  // Has to come before the sniffing, which does not know this key and could only answer with the
  // general message.
  if (const JsonValue *swagger = document.is_object() ? document.find("swagger") : nullptr;
      swagger && swagger->is_string())
    return std::unexpected(
        fmt::format("Swagger {} — export as OpenAPI 3 and re-import", swagger->text()));
  switch (sniff_import_format(document)) {
  case ImportSource::PostmanCollection:
    return import_postman_collection(document, options);
  case ImportSource::PostmanEnvironment:
    return import_postman_environment(document);
  case ImportSource::BrunoCollection:
    return import_bruno_json(document, options);
  case ImportSource::BrunoEnvironment:
    return import_bruno_environment(document);
  case ImportSource::OpenApi:
    return import_openapi(document, options);
  case ImportSource::YaakWorkspace:
    return import_yaak_export(document, options);
  case ImportSource::Insomnia:
    return import_insomnia_export(document, options);
  // A folder is not recognised from a document, so this case falls to the same message.
  case ImportSource::BrunoFolder:
  case ImportSource::Unrecognized:
    break;
  }
  return std::unexpected(std::string("Unrecognized file: expected a Postman, Bruno, Insomnia, or "
                                     "Yaak export, or an OpenAPI specification"));
}

// Starts at the folder itself, or at the parent of a Bruno file, and climbs to the nearest
// bruno.json: for /c/users/get.bru with /c/bruno.json the answer is /c. Any other file is none
// without a search.
std::optional<fs::path> collection_folder_kind(const fs::path &path) {
  std::error_code ec;
  fs::path start;
  if (fs::is_directory(fs::status(path, ec))) {
    start = path;
  } else {
    // A bare file name has the empty parent, read as the working folder below.
    if (!names_a_bruno_file(path))
      return std::nullopt;
    start = path.parent_path();
  }
  if (start.empty())
    start = ".";
  // Made absolute so that there are parents to climb: "." has an empty parent and would end the
  // search after one step. If that fails, the path is used as it stands.
  std::error_code abs_ec;
  fs::path folder = fs::absolute(start, abs_ec);
  if (abs_ec)
    folder = start;
  while (true) {
    // The nearest bruno.json settles it. An opencollection.yml beside it ends the search with none
    // rather than sending it further up.
    if (holds_file(folder, "bruno.json")) {
      if (holds_file(folder, "opencollection.yml"))
        return std::nullopt;
      return folder;
    }
    // A root folder is its own parent, so without this test the loop would not end there.
    if (!folder.has_parent_path() || folder.parent_path() == folder)
      return std::nullopt;
    folder = folder.parent_path();
  }
}

} // namespace selvor::importing
