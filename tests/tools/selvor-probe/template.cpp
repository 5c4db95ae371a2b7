/*
 * Expands one template expression and writes the result to standard output. An optional JSON file
 * fills the variable layers of the context first; the expression is then expanded against that
 * context and the current time. Exit code 2 means wrong arguments, 1 an unreadable variables file.
 */
#include "probe.h"

#include "domain/template/template.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// FILE.json: an object; string members are global variables, and the objects "request",
// "folder", "collection" and "environment" (a selected environment) fill those layers.
bool load_vars(const char *path, selvor::VariableContext &context) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Couldn't read %s\n", path);
    return false;
  }
  // With exceptions switched off, malformed text gives a discarded value, which is no object, so
  // the check below covers bad syntax as well as a wrong top-level type.
  const auto json = nlohmann::ordered_json::parse(in, nullptr, false);
  if (!json.is_object()) {
    std::fprintf(stderr, "%s is not a JSON object\n", path);
    return false;
  }
  // Members that are not strings are skipped, which also keeps the layer objects out of the
  // globals: {"a": "1", "request": {"b": "2"}} gives one global, a.
  const auto rows = [](const nlohmann::ordered_json &object) {
    std::vector<selvor::EnvVar> out;
    for (const auto &[key, value] : object.items()) {
      if (!value.is_string())
        continue;
      selvor::EnvVar row;
      row.key = key;
      row.value = value.get<std::string>();
      out.push_back(row);
    }
    return out;
  };
  context.globals.variables = rows(json);
  // The key is tested first because indexing a const object with a missing key is undefined. An
  // absent layer is simply empty.
  const auto layer = [&](const char *name) {
    return json.contains(name) && json[name].is_object() ? rows(json[name])
                                                         : std::vector<selvor::EnvVar>{};
  };
  context.request_variables = layer("request");
  context.folder_variables = layer("folder");
  context.collection_variables = layer("collection");
  context.global_environments.push_back(
      {"probe-environment", "environment", layer("environment"), 0});
  // Must equal the id of the environment appended above, or its variables would not be the
  // selected ones.
  context.selected_global_environment = "probe-environment";
  return true;
}

int run_template(probe::Args args) {
  if (args.empty()) {
    std::fprintf(stderr, "usage: selvor-probe template EXPR [--vars FILE.json]\n");
    return 2;
  }
  selvor::VariableContext context;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--vars" && i + 1 < args.size()) {
      if (!load_vars(std::string(args[++i]).c_str(), context))
        return 1;
    } else {
      std::fprintf(stderr, "unknown argument %.*s\n", static_cast<int>(args[i].size()),
                   args[i].data());
      return 2;
    }
  }
  const std::string out = selvor::expand_template(args[0], selvor::CapturedTime::now(), context);
  // Written by length, so a zero byte in the result does not cut it short.
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fputc('\n', stdout);
  return 0;
}

} // namespace

SELVOR_PROBE_COMMAND("template",
                     "template EXPR [--vars FILE.json]   expand double-brace placeholders",
                     run_template);
