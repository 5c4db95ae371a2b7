/*
 * Builds library records by value for the runner's tests: requests, folders and scripts that nest
 * into the tree of one collection. An id doubles as the display name, so a test can look a record
 * up and find it in the results by the same word.
 */
#pragma once

#include "app/selvor_app.h"
#include "domain/records/library_collection.h"

#include <string>
#include <vector>

namespace selvor::testing {

inline RequestItem runner_request(const std::string &id, const std::string &url = "",
                                  std::vector<RuntimeScript> scripts = {}) {
  RequestItem r;
  r.id = id;
  r.name = id;
  r.request = default_request_state();
  r.request.url = url;
  r.request.runtime.scripts = std::move(scripts);
  return r;
}

inline FolderNode runner_folder(const std::string &id, std::vector<CollectionNode> children) {
  FolderNode f;
  f.id = id;
  f.name = id;
  f.children = std::move(children);
  return f;
}

// Collection "c1" named "Shop": r1, folder f1 (r2, folder f2 (r3), folder empty), r4.
inline LibraryCollection shop_collection(const std::string &url = "") {
  LibraryCollection c;
  c.id = "c1";
  c.name = "Shop";
  c.items = {runner_request("r1", url),
             runner_folder("f1", {runner_request("r2", url),
                                  runner_folder("f2", {runner_request("r3", url)}),
                                  runner_folder("empty", {})}),
             runner_request("r4", url)};
  return c;
}

// The same script fits a request, a folder or a collection, as each keeps a list of them; code in
// another syntax than the default has to name it here.
inline RuntimeScript script_of(ScriptKind kind, std::string code,
                               ScriptSyntax syntax = ScriptSyntax::postman) {
  RuntimeScript s;
  s.kind = kind;
  s.code = std::move(code);
  s.syntax = syntax;
  return s;
}

} // namespace selvor::testing
