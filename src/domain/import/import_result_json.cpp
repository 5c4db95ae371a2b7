/*
 * Prints an ImportResult as indented JSON, pushing keys and values through one JsonWriter in a
 * fixed order. Each helper writes one complete value, so its caller must just have written a key
 * or be inside an array, and each object or array a helper begins it also ends. Lists keep the
 * order of their vectors; nothing is sorted or merged on the way.
 */
#include "domain/import/import_result_json.h"

#include "domain/json/writer.h"
#include "domain/records/auth_json.h"
#include "domain/records/enum_text.h"
#include "domain/records/request_json.h"
#include "domain/records/runtime_json.h"

namespace selvor::importing {
namespace {

void write_vars(JsonWriter &w, const std::vector<EnvVar> &vars) {
  w.begin_array();
  for (const EnvVar &var : vars) {
    w.begin_object();
    w.key("key");
    w.string(var.key);
    w.key("value");
    w.string(var.value);
    w.key("enabled");
    w.boolean(var.enabled);
    w.key("secret");
    w.boolean(var.secret);
    // The "kind" key appears only for a variable that has a kind, while the other four keys are
    // written for each variable.
    if (var.kind) {
      w.key("kind");
      w.string(enum_text(*var.kind));
    }
    w.end_object();
  }
  w.end_array();
}

void write_environment(JsonWriter &w, const Environment &env) {
  w.begin_object();
  w.key("id");
  w.string(env.id);
  w.key("name");
  w.string(env.name);
  w.key("variables");
  write_vars(w, env.variables);
  w.end_object();
}

// A node carries no separate type field: its first key, "folder" or "request", tells which it is
// and holds the name. Children are written by a recursive call that closes its own array before
// the folder's object ends.
void write_nodes(JsonWriter &w, const std::vector<CollectionNode> &nodes) {
  w.begin_array();
  for (const CollectionNode &node : nodes) {
    w.begin_object();
    if (const auto *folder = std::get_if<FolderNode>(&node)) {
      w.key("folder");
      w.string(folder->name);
      w.key("id");
      w.string(folder->id);
      w.key("variables");
      write_vars(w, folder->variables);
      w.key("runtime");
      write_value(w, folder->runtime);
      w.key("children");
      write_nodes(w, folder->children);
    } else {
      const auto &item = std::get<RequestItem>(node);
      w.key("request");
      w.string(item.name);
      w.key("id");
      w.string(item.id);
      w.key("state");
      write_value(w, item.request);
    }
    w.end_object();
  }
  w.end_array();
}

void write_collection(JsonWriter &w, const LibraryCollection &c) {
  w.begin_object();
  w.key("id");
  w.string(c.id);
  w.key("name");
  w.string(c.name);
  w.key("auth");
  write_value(w, c.auth);
  w.key("variables");
  write_vars(w, c.variables);
  w.key("runtime");
  write_value(w, c.runtime);
  w.key("environments");
  w.begin_array();
  // Repacked as an Environment so that both kinds share one writer. The braces fill the fields by
  // position, so a change to the field order of Environment must be followed here. `order` is
  // carried over but not printed.
  for (const CollectionEnvironment &env : c.environments)
    write_environment(w, Environment{env.id, env.name, env.variables, env.order});
  w.end_array();
  w.key("items");
  write_nodes(w, c.items);
  w.end_object();
}

} // namespace

std::string import_result_json(const ImportResult &result) {
  JsonWriter w(JsonLayout::pretty);
  w.begin_object();
  w.key("source");
  w.string(import_source_name(result.source));
  w.key("label");
  w.string(import_source_label(result.source));
  w.key("request_count");
  w.number(result.request_count);
  // These figures are worked out from `issues` and `script_tallies` at the time of writing: two
  // warnings and one skipped item give "warnings" 2 and "skipped" 1.
  w.key("counts");
  w.begin_object();
  w.key("skipped");
  w.number(static_cast<std::uint64_t>(import_issue_count(result, ImportIssueKind::Skipped)));
  w.key("warnings");
  w.number(static_cast<std::uint64_t>(import_issue_count(result, ImportIssueKind::Warning)));
  w.key("scripts");
  w.number(import_script_count(result));
  w.key("attention_lines");
  w.number(import_attention_count(result));
  w.end_object();
  w.key("collections");
  w.begin_array();
  for (const LibraryCollection &c : result.collections)
    write_collection(w, c);
  w.end_array();
  w.key("environments");
  w.begin_array();
  for (const Environment &env : result.environments)
    write_environment(w, env);
  w.end_array();
  // The key is written even without globals, then with null, so a reader finds the same top-level
  // keys in each output.
  w.key("globals");
  if (result.globals)
    write_environment(w, *result.globals);
  else
    w.null();
  w.key("issues");
  w.begin_array();
  for (const ImportIssue &issue : result.issues) {
    w.begin_object();
    w.key("kind");
    // A kind other than Skipped prints as "Warning", so a new ImportIssueKind needs its own case
    // here.
    w.string(issue.kind == ImportIssueKind::Skipped ? "Skipped" : "Warning");
    w.key("subject");
    w.string(issue.subject);
    w.key("message");
    w.string(issue.message);
    w.end_object();
  }
  w.end_array();
  w.key("script_tallies");
  w.begin_array();
  for (const ScriptTranslationTally &tally : result.script_tallies) {
    w.begin_object();
    w.key("path");
    w.string(tally.path);
    w.key("scripts");
    w.number(tally.scripts);
    w.key("attention_lines");
    w.number(tally.attention_lines);
    w.end_object();
  }
  w.end_array();
  w.end_object();
  // Taken last, once the root object is closed and the text is complete.
  return w.take();
}

} // namespace selvor::importing
