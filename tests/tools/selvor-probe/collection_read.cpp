#include "probe.h"

#include "domain/opencollection/collection_folder.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace {

using nlohmann::ordered_json;
using namespace selvor;

ordered_json rows_json(const std::vector<KeyValue> &rows) {
  auto out = ordered_json::array();
  for (const auto &row : rows) {
    out.push_back({{"name", row.key}, {"value", row.value}, {"enabled", row.enabled}});
  }
  return out;
}

ordered_json vars_json(const std::vector<EnvVar> &vars) {
  auto out = ordered_json::array();
  for (const auto &var : vars) {
    ordered_json row = {{"name", var.key}, {"value", var.value}, {"enabled", var.enabled}};
    if (var.secret) {
      row["secret"] = true;
    }
    if (var.local) {
      row["local"] = true;
    }
    if (var.kind) {
      row["kind"] = enum_text(*var.kind);
    }
    out.push_back(std::move(row));
  }
  return out;
}

ordered_json runtime_json(const RequestRuntime &runtime) {
  auto scripts = ordered_json::array();
  for (const auto &script : runtime.scripts) {
    scripts.push_back({{"kind", enum_text(script.kind)},
                       {"syntax", enum_text(script.syntax)},
                       {"code", script.code}});
  }
  auto assertions = ordered_json::array();
  for (const auto &row : runtime.assertions) {
    assertions.push_back({{"expression", row.expression},
                          {"operator", row.comparison},
                          {"value", row.value ? ordered_json(*row.value) : ordered_json()}});
  }
  return {
      {"scripts", scripts}, {"assertions", assertions}, {"skip_inherited", runtime.skip_inherited}};
}

std::string body_kind(const RequestState &r) {
  if (r.body_mode == BodyMode::raw) {
    return std::string(enum_text(r.raw_format));
  }
  return std::string(enum_text(r.body_mode));
}

ordered_json request_json(const RequestItem &item) {
  const RequestState &r = item.request;
  ordered_json body = {{"kind", body_kind(r)}};
  switch (r.body_mode) {
  case BodyMode::raw:
    body["text"] = r.body;
    break;
  case BodyMode::form_url_encoded:
    body["rows"] = rows_json(r.form_params);
    break;
  case BodyMode::multipart_form: {
    auto rows = ordered_json::array();
    for (const auto &p : r.multipart_params) {
      rows.push_back({{"name", p.key}, {"value", p.value}, {"kind", enum_text(p.kind)}});
    }
    body["rows"] = rows;
    break;
  }
  case BodyMode::graph_ql:
    body["query"] = r.graphql.query;
    body["variables"] = r.graphql.variables;
    break;
  case BodyMode::binary_file:
    body["file"] = r.binary_file;
    break;
  }
  ordered_json auth = {{"kind", enum_text(r.auth.kind)}};
  if (!r.auth.unsupported_scheme.empty()) {
    auth["unsupported"] = r.auth.unsupported_scheme;
  }
  auto post = ordered_json::array();
  for (const auto &v : r.vars.post_response) {
    post.push_back(
        {{"name", v.name}, {"expression", v.expression}, {"target", enum_text(v.target)}});
  }
  return {{"type", "request"},
          {"id", item.id},
          {"name", item.name},
          {"method", r.method},
          {"url", r.url},
          {"params", rows_json(r.params)},
          {"path_params", rows_json(r.path_params)},
          {"headers", rows_json(r.headers)},
          {"body", body},
          {"auth", auth},
          {"timeout_secs", r.settings.timeout_secs},
          {"runtime", runtime_json(r.runtime)},
          {"variables", vars_json(r.vars.pre_request)},
          {"captures", post},
          {"examples", r.examples.size()}};
}

ordered_json nodes_json(const std::vector<CollectionNode> &nodes) {
  auto out = ordered_json::array();
  for (const auto &node : nodes) {
    if (const auto *request = std::get_if<RequestItem>(&node)) {
      out.push_back(request_json(*request));
    } else {
      const auto &folder = std::get<FolderNode>(node);
      out.push_back({{"type", "folder"},
                     {"id", folder.id},
                     {"name", folder.name},
                     {"variables", vars_json(folder.variables)},
                     {"runtime", runtime_json(folder.runtime)},
                     {"items", nodes_json(folder.children)}});
    }
  }
  return out;
}

int run_collection_read(probe::Args args) {
  if (args.size() != 1) {
    std::fputs("usage: selvor-probe collection read DIR\n", stderr);
    return 2;
  }
  auto contents = opencollection::read_collection_folder(std::string(args[0]));
  if (!contents) {
    std::fprintf(stderr, "%s\n", contents.error().message.c_str());
    return 1;
  }
  const LibraryCollection &c = contents->collections.front();
  auto environments = ordered_json::array();
  for (const auto &env : c.environments) {
    environments.push_back(
        {{"id", env.id}, {"name", env.name}, {"variables", vars_json(env.variables)}});
  }
  auto skipped = ordered_json::array();
  for (const auto &s : contents->skipped) {
    skipped.push_back({{"path", s.path}, {"reason", s.reason}});
  }
  ordered_json out = {{"id", c.id},
                      {"name", c.name},
                      {"auth", {{"kind", enum_text(c.auth.kind)}}},
                      {"variables", vars_json(c.variables)},
                      {"runtime", runtime_json(c.runtime)},
                      {"items", nodes_json(c.items)},
                      {"environments", environments},
                      {"request_count", contents->request_count},
                      {"skipped", skipped}};
  // Only when there are any, so that the common output stays as it was.
  if (!contents->warnings.empty()) {
    auto warnings = ordered_json::array();
    for (const auto &w : contents->warnings) {
      warnings.push_back({{"path", w.path}, {"message", w.reason}});
    }
    out["warnings"] = std::move(warnings);
  }
  std::printf("%s\n", out.dump(2, ' ', false, ordered_json::error_handler_t::replace).c_str());
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("collection read",
                     "collection read DIR     print the collection read from a folder as JSON",
                     run_collection_read);
