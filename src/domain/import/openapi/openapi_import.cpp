/*
 * Turns a parsed OpenAPI 3 document into one collection, plus an environment for every server
 * after the first. The version gate can refuse the document; problems found after it go into the
 * result as issues and the import carries on. Servers come first, then the document-wide security,
 * since the operations read later depend on both. Requests gather either at the top level or in a
 * folder for their first tag, and the folders join the tree once the paths are done. Repeated
 * security warnings are folded last, when the issue list is complete.
 */
#include "domain/import/openapi/openapi_import.h"

#include "domain/import/import_file.h"
#include "domain/import/import_ops.h"
#include "domain/import/import_walk.h"
#include "domain/import/openapi/openapi_request.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "domain/url/url.h"

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <map>
#include <set>

namespace selvor::importing {

namespace {

// Sets the order of requests within a path. Other keys of a path item, such as `parameters` or
// `summary`, are thereby not taken for operations.
constexpr std::string_view operation_methods[] = {"get",     "put",  "post", "delete",
                                                  "options", "head", "patch"};
// Must stay equal to the start of the warning built in openapi_security_auth. If the two drift
// apart, fold_alternative_lines matches nothing and the repeated lines stay.
constexpr std::string_view or_prefix = "Multiple security requirements listed (OR)";

// The search resumes after the inserted text, so a replacement that contains `from` is not
// expanded again and the loop ends. `from` must not be empty; the caller here passes at least a
// pair of braces.
void replace_all(std::string &text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

// A URL that does not parse, has no host or has an empty one gives nullopt, so callers need just
// one test.
std::optional<std::string> url_host(const std::string &url) {
  auto parsed = url::parse_url(url);
  if (!parsed || !parsed->host)
    return std::nullopt;
  std::string host = parsed->host_text();
  if (host.empty())
    return std::nullopt;
  return host;
}

// Collects the requests of one tag while the paths are read; it becomes a FolderNode, with its id,
// after the last path.
struct Folder {
  std::string tag;
  std::vector<CollectionNode> requests;
};

// Identical "(OR)" lines become one, with the number of operations that gave it.
void fold_alternative_lines(ImportResult &result) {
  // Counting needs a pass of its own, because the first copy of a line is the one kept and it must
  // already carry the total.
  std::map<std::string, std::size_t, std::less<>> counts;
  for (const ImportIssue &issue : result.issues)
    if (issue.message.starts_with(or_prefix))
      ++counts[issue.message];
  std::vector<ImportIssue> kept;
  std::set<std::string, std::less<>> seen;
  for (ImportIssue &issue : result.issues) {
    if (!issue.message.starts_with(or_prefix)) {
      kept.push_back(std::move(issue));
      continue;
    }
    // Later copies are dropped whatever their subject, so the kept line shows the subject of the
    // first. Three equal lines leave one ending in "(3 operations affected)"; a line that occurs
    // once keeps its text.
    if (!seen.insert(issue.message).second)
      continue;
    if (const std::size_t n = counts[issue.message]; n >= 2)
      issue.message = fmt::format("{} ({} operations affected)", issue.message, n);
    kept.push_back(std::move(issue));
  }
  result.issues = std::move(kept);
}

} // namespace

// Copies the path character by character: "{" becomes ":" and the matching "}" is dropped, so
// "/a/{b}/c" gives "/a/:b/c". Text outside braces is unchanged.
std::string openapi_url_path(std::string_view path) {
  std::string out;
  bool in_name = false;
  for (const char c : path) {
    if (in_name) {
      if (c == '}')
        in_name = false;
      else
        out += c;
    } else if (c == '{') {
      out += ':';
      in_name = true;
    } else {
      out += c;
    }
  }
  return out;
}

// With variables present, all of them share one warning. For the URL "{region}/v1", where `region`
// has the default "eu" and the choices "eu" and "us", the result is "eu/v1" and the warning lists
// "region (choices: eu, us)".
std::string openapi_server_url(const JsonValue &server, const std::string &url,
                               const std::string &subject, ImportResult &result) {
  const JsonValue *variables = json_member(server, "variables");
  if (!variables || !variables->is_object() || variables->members().empty())
    return url;
  std::string text = url;
  std::vector<std::string> listed;
  for (const JsonMember &variable : variables->members()) {
    replace_all(text, "{" + variable.name + "}", json_text_member(variable.value, "default"));
    const JsonValue *choices = json_member(variable.value, "enum");
    if (choices && choices->is_array() && !choices->items().empty()) {
      std::vector<std::string> texts;
      for (const JsonValue &choice : choices->items())
        texts.push_back(json_value_text(choice));
      listed.push_back(fmt::format("{} (choices: {})", variable.name, fmt::join(texts, ", ")));
    } else {
      listed.push_back(variable.name);
    }
  }
  add_warning(result, subject,
              fmt::format("Server variable(s) substituted with their default: {}",
                          fmt::join(listed, ", ")));
  return text;
}

ImportAnswer import_openapi(const JsonValue &document, const ImportOptions &) {
  if (!document.is_object())
    return std::unexpected(std::string("Not an OpenAPI document: no `openapi` key"));
  // The version has to be a string such as "3.1.0". A number under `openapi` fails this test and
  // falls through to the branches below.
  if (const JsonValue *version = document.find("openapi"); version && version->is_string()) {
    if (version->text().size() < 2 || !version->text().starts_with("3."))
      return std::unexpected(fmt::format(
          "Unsupported OpenAPI version: {}. Selvor reads 3.0 and 3.1.", version->text()));
  } else if (document.find("swagger")) {
    return std::unexpected(std::string("Swagger 2.0 — export as OpenAPI 3 and re-import"));
  } else {
    return std::unexpected(std::string("Not an OpenAPI document: no `openapi` key"));
  }

  ImportResult result = empty_import_result(ImportSource::OpenApi);
  ImportIds ids;
  const JsonValue *info = json_member(document, "info");
  // The name is settled before anything is reported, because it also serves as the subject of
  // document-level issues and as the prefix of operation subjects.
  std::string name = info && info->is_object() ? json_text_member(*info, "title") : std::string();
  if (is_blank(name))
    name = "Imported Collection";

  LibraryCollection collection;
  bool has_servers = false;
  // A relative server URL leaves every request without a host until `baseUrl` is made absolute.
  const auto check_relative = [&](const std::string &value) {
    if (!url_host(value))
      add_warning(result, name,
                  fmt::format("Server URL \"{}\" is relative — requests cannot be sent until "
                              "`baseUrl` holds an absolute URL",
                              value));
  };
  if (const std::vector<JsonValue> &servers = json_array_member(document, "servers");
      !servers.empty()) {
    has_servers = true;
    const std::string first_url = json_text_member(servers.front(), "url");
    const std::string base = openapi_server_url(servers.front(), first_url, name, result);
    check_relative(base);
    // The first server becomes the collection's own `baseUrl`. Further ones become environments
    // that define the same variable name, so three servers give one collection variable and two
    // environments, and request URLs need no change between them.
    collection.variables.push_back(EnvVar{"baseUrl", base, true, false, false, std::nullopt});
    for (std::size_t i = 1; i < servers.size(); ++i) {
      const std::string url = json_text_member(servers[i], "url");
      const std::string value = openapi_server_url(servers[i], url, name, result);
      check_relative(value);
      // The name falls back from the description to the host of the URL as written, and then to
      // that URL itself.
      std::string env_name = json_text_member(servers[i], "description");
      if (is_blank(env_name))
        env_name = url_host(url).value_or(url);
      result.environments.push_back(
          Environment{ids.next("env"),
                      env_name,
                      {EnvVar{"baseUrl", value, true, false, false, std::nullopt}},
                      0});
    }
  } else {
    add_warning(
        result, name,
        "No `servers` in the OpenAPI document — request URLs are the bare path with no host");
  }

  // Gives `schemes` an object to point at when the document defines none, so it can be
  // dereferenced below without a check. It is static so that the pointer stays valid.
  static const JsonValue no_schemes = JsonValue::object();
  const JsonValue *schemes = json_object_path(document, {"components", "securitySchemes"});
  if (!schemes || !schemes->is_object())
    schemes = &no_schemes;
  // Worked out once, so its warnings are reported once under the collection's name; operations
  // without their own `security` copy it.
  AuthState document_auth;
  if (const std::vector<JsonValue> &security = json_array_member(document, "security");
      !security.empty())
    document_auth = openapi_security_auth(security, *schemes, document, name, result);

  std::vector<CollectionNode> top;
  std::vector<Folder> folders;
  if (const JsonValue *paths = json_member(document, "paths"); paths && paths->is_object()) {
    for (const JsonMember &path : paths->members()) {
      if (!path.value.is_object()) {
        add_skipped(result, name + " / " + path.name, "Skipped a path item that is not an object");
        continue;
      }
      for (const std::string_view method : operation_methods) {
        const JsonValue *operation = path.value.find(method);
        if (!operation || !operation->is_object())
          continue;
        const std::string subject = fmt::format("{} / paths / {} / {}", name, path.name, method);
        if (json_bool_member(*operation, "deprecated") == true)
          add_warning(result, subject,
                      "This operation is marked `deprecated` in the OpenAPI document");
        RequestState request;
        request.method = ascii_upper(method);
        // The URL must be set before the parameters are applied, since path parameters are matched
        // against it. With servers, "/pets/{id}" becomes "{{baseUrl}}/pets/:id".
        request.url = (has_servers ? "{{baseUrl}}" : "") + openapi_url_path(path.name);
        openapi_apply_parameters(path.value, *operation, document, request, subject, result);
        openapi_apply_request_body(*operation, document, request, subject, result);
        // An absent `security` inherits the document's auth, while an empty array replaces it with
        // none. The two cases must stay apart.
        if (const JsonValue *security = operation->find("security");
            security && security->is_array())
          request.auth =
              security->items().empty()
                  ? AuthState{}
                  : openapi_security_auth(security->items(), *schemes, document, subject, result);
        else
          request.auth = document_auth;

        // Adding a folder may move the others in memory, so this pointer is found afresh for each
        // operation and not kept across iterations.
        std::vector<CollectionNode> *container = &top;
        const std::vector<JsonValue> &tags = json_array_member(*operation, "tags");
        if (const std::string tag = tags.empty() ? std::string() : json_value_text(tags.front());
            !is_blank(tag)) {
          auto folder = std::find_if(folders.begin(), folders.end(),
                                     [&](const Folder &f) { return f.tag == tag; });
          if (folder == folders.end()) {
            folders.push_back(Folder{tag, {}});
            folder = std::prev(folders.end());
          }
          container = &folder->requests;
        }
        // Falls back from summary to operationId, then to method and path, such as "GET /pets".
        std::string request_name = json_text_member(*operation, "summary");
        if (is_blank(request_name))
          request_name = json_text_member(*operation, "operationId");
        if (is_blank(request_name))
          request_name = fmt::format("{} {}", ascii_upper(method), path.name);
        // Two operations of one summary keep it: their files differ by the writer's suffix,
        // and a "_1" is no part of the name the document gave.
        container->emplace_back(
            finish_imported_request(ids.next("request"), request_name, std::move(request)));
        ++result.request_count;
      }
    }
  }
  // Folders follow the untagged requests, in the order their tags first appeared.
  for (Folder &folder : folders) {
    FolderNode node;
    node.id = ids.next("folder");
    node.name = folder.tag;
    node.children = std::move(folder.requests);
    top.emplace_back(std::move(node));
  }
  // Has to run while `top` still holds the tree, which is moved into the collection just below.
  report_unresolved_dynamic_variables(top, name, result);
  collection.id = ids.next("collection");
  collection.name = name;
  collection.items = std::move(top);
  result.collections.push_back(std::move(collection));
  fold_alternative_lines(result);
  return result;
}

} // namespace selvor::importing
