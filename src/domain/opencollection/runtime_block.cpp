/*
 * Translates the runtime part of collection, folder and request files into runtime and variable
 * records, and writes those records back. Reading goes row by row: a row without its essential
 * text is dropped, and an unknown word either drops the row or takes a default. Writing builds a
 * new block beside the old one, reuses the file's own items where they still say the same, and
 * puts the block into the record as its last step. Both directions have to agree, because
 * write_scope_file compares a file with the wanted state through the readers: whatever the writer
 * leaves out must be what the readers assume.
 */
#include "domain/opencollection/runtime_block.h"

#include "domain/opencollection/oc_text.h"
#include "domain/records/variable_rows.h"
#include "domain/yaml/yaml_parse.h"
#include "domain/yaml/yaml_text.h"

#include <algorithm>

namespace selvor::opencollection {

using yaml::YamlKind;

// Case and surrounding white space do not count, so " Pre-Request " gives before_request. An
// unknown word gives none, and both places here that read a script then pass over that entry.
std::optional<ScriptKind> parse_script_kind(std::string_view text) {
  const std::string t = ascii_lower(trim_unicode(text));
  if (t == "before-request" || t == "pre-request" || t == "prerequest") {
    return ScriptKind::before_request;
  }
  if (t == "after-response" || t == "post-response" || t == "postresponse") {
    return ScriptKind::after_response;
  }
  if (t == "tests" || t == "test") {
    return ScriptKind::tests;
  }
  return std::nullopt;
}

// None stands for a blank word as well as an unknown one, so callers test for blank first: a blank
// syntax means the folder's unstated one, while an unknown word such as "lua" falls back to
// Scrivel.
std::optional<ScriptSyntax> parse_script_syntax(std::string_view text) {
  const std::string t = ascii_lower(trim_unicode(text));
  if (t == "scrivel" || t == "selvor") {
    return ScriptSyntax::scrivel;
  }
  if (t == "postman" || t == "pm") {
    return ScriptSyntax::postman;
  }
  if (t == "bruno" || t == "bru") {
    return ScriptSyntax::bruno;
  }
  return std::nullopt;
}

ScriptSyntax unstated_script_syntax(std::string_view root_text) {
  auto root = yaml::parse_yaml_document(root_text);
  // A text that does not parse, or whose root is no mapping, leaves this pointer null and so ends
  // as Bruno below.
  const YamlNode *extensions = root && root->is_mapping() ? root->find("extensions") : nullptr;
  const YamlNode *own =
      extensions && extensions->is_mapping() ? extensions->find("selvor") : nullptr;
  // The marker has to be a mapping: "selvor: true" under extensions still gives Bruno.
  return own && own->is_mapping() ? ScriptSyntax::scrivel : ScriptSyntax::bruno;
}

RequestRuntime scope_runtime_from_file(const std::optional<OcRuntime> &top,
                                       const std::optional<OcRequestDefaults> &request,
                                       ScriptSyntax unstated) {
  // A top-level block wins by being present, even when it is empty; nothing under request is
  // merged into it. With neither present, top is none and the call returns an empty runtime.
  if (top || !request) {
    return runtime_from_file_record(top, unstated);
  }
  if (request->runtime) {
    return runtime_from_file_record(request->runtime, unstated);
  }
  // Bare scripts are wrapped in a record of their own so that they pass the same kind, code and
  // syntax checks as those of a full block.
  OcRuntime scripts;
  scripts.scripts = request->scripts;
  return runtime_from_file_record(scripts, unstated);
}

RequestRuntime runtime_from_file_record(const std::optional<OcRuntime> &runtime,
                                        ScriptSyntax unstated) {
  RequestRuntime out;
  if (!runtime) {
    return out;
  }
  for (const auto &script : runtime->scripts) {
    auto kind = parse_script_kind(script.type);
    // A script with blank code is dropped like one of unknown kind, so the list can be shorter
    // than the file's and positions in the two need not match.
    if (!kind || is_blank(script.code)) {
      continue;
    }
    out.scripts.push_back(
        {*kind, script.code,
         is_blank(script.syntax)
             ? unstated
             : parse_script_syntax(script.syntax).value_or(ScriptSyntax::scrivel)});
  }
  for (const auto &row : runtime->assertions) {
    if (auto assertion = runtime_assertion_from_file(row)) {
      out.assertions.push_back(std::move(*assertion));
    }
  }
  out.skip_inherited = runtime->skip_inherited;
  return out;
}

std::optional<RuntimeAssertion> runtime_assertion_from_file(const OcAssertion &row) {
  if (is_blank(row.expression)) {
    return std::nullopt;
  }
  RuntimeAssertion out;
  out.expression = row.expression;
  // A row without an operator becomes "eq" here, and the writer states the operator for each row
  // it writes, so such a row gains an explicit "eq" when the block is rewritten.
  out.comparison = is_blank(row.comparison) ? "eq" : row.comparison;
  // An absent value stays absent rather than becoming empty text: the writer emits a value key
  // only when there is one, and so keeps the two cases apart.
  if (row.value) {
    out.value = yaml::value_to_text(&*row.value);
  }
  out.description = row.description;
  out.disabled = row.disabled;
  return out;
}

namespace {

std::optional<EnvVarKind> kind_from_type(const YamlNode *type) {
  if (!type || !type->is_string()) {
    return std::nullopt;
  }
  const std::string t = ascii_lower(trim_unicode(type->text));
  if (t == "number") {
    return EnvVarKind::number;
  }
  if (t == "boolean") {
    return EnvVarKind::boolean;
  }
  // Two words lead to one kind, and kind_file_text has only "object" for it: a variable read with
  // type json is written with type object.
  if (t == "object" || t == "json") {
    return EnvVarKind::json;
  }
  if (t == "string") {
    return EnvVarKind::text;
  }
  return std::nullopt;
}

} // namespace

std::optional<EnvVar> pre_request_var_from_row(const OcEnvVar &row) {
  if (!row.name || is_blank(*row.name)) {
    return std::nullopt;
  }
  EnvVar out;
  out.key = *row.name;
  if (row.value) {
    const YamlNode &value = *row.value;
    // Only a mapping that has a data key counts as the typed form. Its type may be missing or
    // unknown; the kind then stays unset and the variable is later written as a plain value.
    if (value.is_mapping() && value.find("data")) {
      out.value = yaml::yaml_scalar_text(value.find("data"));
      // The writer keeps a typed variable's kind in "type" beside "data"; reading it back keeps
      // the kind through the next save.
      out.kind = kind_from_type(value.find("type"));
    } else {
      out.value = yaml::yaml_scalar_text(&value);
    }
  }
  out.enabled = row.enabled.value_or(true);
  out.secret = row.secret.value_or(false);
  return out;
}

std::vector<EnvVar> env_vars_from_rows(const std::vector<OcEnvVar> &rows) {
  std::vector<EnvVar> out;
  for (const auto &row : rows) {
    if (auto var = pre_request_var_from_row(row)) {
      out.push_back(std::move(*var));
    }
  }
  return out;
}

std::optional<PostResponseVar> post_response_var_from_action(const OcAction &action) {
  if (!iequals_ascii(action.type, "set-variable")) {
    return std::nullopt;
  }
  // A missing phase is accepted as after-response; only a different stated phase drops the action.
  if (action.phase && !iequals_ascii(*action.phase, "after-response")) {
    return std::nullopt;
  }
  if (!action.variable || is_blank(action.variable->name)) {
    return std::nullopt;
  }
  PostResponseVar out;
  out.name = action.variable->name;
  // An action without a selector still gives a row, with an empty expression; only a missing or
  // blank variable name drops it. An unknown scope word becomes the environment.
  out.expression = action.selector ? action.selector->expression : std::string();
  out.target =
      parse_scope_word(action.variable->scope.value_or("")).value_or(VarTarget::environment);
  out.enabled = !action.disabled;
  return out;
}

RequestVars request_vars_from_file_record(const std::optional<OcRuntime> &runtime) {
  RequestVars out;
  if (!runtime) {
    return out;
  }
  out.pre_request = env_vars_from_rows(runtime->variables);
  for (const auto &action : runtime->actions) {
    if (auto var = post_response_var_from_action(action)) {
      out.post_response.push_back(std::move(*var));
    }
  }
  return out;
}

namespace {

YamlNode runtime_text_node(std::string text) { return YamlNode::string_value(std::move(text)); }

std::string_view kind_file_text(EnvVarKind kind) {
  switch (kind) {
  case EnvVarKind::number:
    return "number";
  case EnvVarKind::boolean:
    return "boolean";
  case EnvVarKind::text:
    return "string";
  // The one caller tests for undefined before calling, so in practice only json reaches the
  // "object" below.
  case EnvVarKind::json:
  case EnvVarKind::undefined:
    break;
  }
  return "object";
}

// What an item of the file's scripts reads as, or none.
std::optional<RuntimeScript> script_of_item(const YamlNode &item, ScriptSyntax unstated) {
  const YamlNode *type = item.is_mapping() ? item.find("type") : nullptr;
  const YamlNode *code = item.is_mapping() ? item.find("code") : nullptr;
  const YamlNode *syntax = item.is_mapping() ? item.find("syntax") : nullptr;
  auto kind = type && type->is_string() ? parse_script_kind(type->text) : std::nullopt;
  // Blank code is let through here, unlike in runtime_from_file_record: an item with an empty
  // script can then be found by its kind and syntax and have its code filled in.
  if (!kind || !code || !code->is_string())
    return std::nullopt;
  const std::string said = syntax && syntax->is_string() ? syntax->text : std::string();
  return RuntimeScript{*kind, code->text,
                       is_blank(said) ? unstated
                                      : parse_script_syntax(said).value_or(ScriptSyntax::scrivel)};
}

// The scripts as items. One the file holds as it is keeps its item, and an edited one keeps
// the item of its kind with the same syntax, only its code set: an untouched script keeps its
// lines. A new one states its syntax only where a missing one would read as another: in a
// folder the system writes, only Postman and Bruno scripts; in another client's, whose
// scripts without one are Bruno scripts, the others.
YamlNode script_items(const std::vector<RuntimeScript> &scripts, const YamlNode &record,
                      ScriptSyntax unstated) {
  const YamlNode *runtime = record.find("runtime");
  const YamlNode *old = runtime && runtime->is_mapping() ? runtime->find("scripts") : nullptr;
  // Without an old list n is 0, nothing can be taken, and each script is built as a new item.
  const std::size_t n = old && old->is_sequence() ? old->items.size() : 0;
  std::vector<std::optional<RuntimeScript>> was(n);
  for (std::size_t i = 0; i < n; ++i)
    was[i] = script_of_item(old->items[i], unstated);
  // An old item is handed out at most once, so two equal scripts need two equal items in the file;
  // the second is otherwise built anew.
  std::vector<bool> used(n, false);
  std::vector<std::optional<YamlNode>> items(scripts.size());
  auto take = [&](auto &&fits) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < n; ++i)
      if (!used[i] && was[i] && fits(*was[i])) {
        used[i] = true;
        return i;
      }
    return std::nullopt;
  };
  // Exact matches are taken for the whole list before edited scripts look for an item. If the file
  // holds tests A and B and a new test X is put before them, A and B claim their own items first
  // and X is built new; in a single pass X would take A's item and overwrite its code.
  for (std::size_t k = 0; k < scripts.size(); ++k)
    if (auto i = take([&](const RuntimeScript &s) { return s == scripts[k]; }))
      items[k] = old->items[*i];
  for (std::size_t k = 0; k < scripts.size(); ++k) {
    if (items[k])
      continue;
    const RuntimeScript &script = scripts[k];
    if (auto i = take([&](const RuntimeScript &s) {
          return s.kind == script.kind && s.syntax == script.syntax;
        })) {
      // The whole item is copied, so keys this code does not know survive the edit. The syntax
      // needs no update, since the match already required it to read the same, stated or not.
      items[k] = old->items[*i];
      items[k]->set("code", runtime_text_node(script.code));
      continue;
    }
    YamlNode item = YamlNode::mapping_value();
    item.set("type", runtime_text_node(std::string(enum_text(script.kind))));
    item.set("code", runtime_text_node(script.code));
    if (script.syntax != unstated)
      item.set("syntax", runtime_text_node(std::string(enum_text(script.syntax))));
    items[k] = std::move(item);
  }
  YamlNode list = YamlNode::sequence_value();
  // Each slot is filled by now, by one of the two loops, so the dereference holds. The order is
  // that of the scripts, not of the old file.
  for (auto &item : items)
    list.items.push_back(std::move(*item));
  return list;
}

} // namespace

YamlNode variable_rows_to_yaml(const std::vector<EnvVar> &rows, const YamlNode *old) {
  const std::size_t n = old && old->is_sequence() ? old->items.size() : 0;
  std::vector<bool> used(n, false);
  // The old item that says what `item` says, an empty value as no value.
  auto kept = [&](const YamlNode &item) -> const YamlNode * {
    for (std::size_t i = 0; i < n; ++i) {
      if (used[i] || !old->items[i].is_mapping())
        continue;
      // The comparison works on a copy, so the returned item still has its empty value. Example:
      // the file lists x with value 1, then a with an empty value, and x is deleted. Row a now
      // stands first, where the old value was not empty, so it is built without a value; with the
      // empty value removed from the copy it matches, and the file's own item is used.
      YamlNode plain = old->items[i];
      if (const YamlNode *value = plain.find("value");
          value && value->is_string() && value->text.empty() && !item.find("value"))
        plain.remove("value");
      if (plain == item) {
        used[i] = true;
        return &old->items[i];
      }
    }
    return nullptr;
  };
  // A file that writes an empty value out keeps doing so for the row in that place.
  auto empty_value_at = [&](std::size_t i) {
    const YamlNode *value =
        i < n && old->items[i].is_mapping() ? old->items[i].find("value") : nullptr;
    return value && value->is_string() && value->text.empty();
  };
  YamlNode list = YamlNode::sequence_value();
  for (const auto &row : rows) {
    // A local row adds nothing to the list, so the list's size, used below as the position in the
    // old file, counts written rows only.
    if (row.local) {
      continue;
    }
    YamlNode item = YamlNode::mapping_value();
    item.set("name", runtime_text_node(row.key));
    // A typed value keeps its {type, data} form: written plain, an edit of any row would
    // silently turn a file's number or object variables into text.
    if (row.kind && *row.kind != EnvVarKind::undefined) {
      YamlNode typed = YamlNode::mapping_value();
      typed.set("type", runtime_text_node(std::string(kind_file_text(*row.kind))));
      typed.set("data", runtime_text_node(row.value));
      item.set("value", std::move(typed));
    } else if (!row.value.empty() || empty_value_at(list.items.size())) {
      item.set("value", runtime_text_node(row.value));
    }
    // Only the values that differ from the reader's defaults (enabled true, secret false) are
    // written, so a plain row stays a name and a value.
    if (!row.enabled) {
      item.set("enabled", YamlNode::bool_value(false));
    }
    if (row.secret) {
      item.set("secret", YamlNode::bool_value(true));
    }
    if (const YamlNode *same = kept(item))
      item = *same;
    list.items.push_back(std::move(item));
  }
  return list;
}

void write_runtime_block(YamlNode &record, const RequestRuntime &runtime, const RequestVars &vars,
                         ScriptSyntax unstated) {
  if (runtime.empty() && vars.empty()) {
    // The keys after it keep their order: a file rendered whole from this record must not
    // come out reordered.
    record.remove("runtime");
    return;
  }
  YamlNode block = YamlNode::mapping_value();
  // This points into the record, and script_items reads the old scripts from there too. The record
  // must therefore stay unchanged until the new block is complete.
  const YamlNode *runtime_was = record.find("runtime");
  const YamlNode rows = variable_rows_to_yaml(
      vars.pre_request,
      runtime_was && runtime_was->is_mapping() ? runtime_was->find("variables") : nullptr);
  if (!rows.items.empty()) {
    block.set("variables", rows);
  }
  if (!runtime.scripts.empty()) {
    block.set("scripts", script_items(runtime.scripts, record, unstated));
  }
  // As with captures: a row without an expression reads back as nothing (the row Tab adds
  // after the last cell), so it stays out of the file.
  const bool any_assertion = std::ranges::any_of(
      runtime.assertions, [](const RuntimeAssertion &row) { return !is_blank(row.expression); });
  if (any_assertion) {
    YamlNode assertions = YamlNode::sequence_value();
    for (const auto &row : runtime.assertions) {
      if (is_blank(row.expression)) {
        continue;
      }
      YamlNode item = YamlNode::mapping_value();
      item.set("expression", runtime_text_node(row.expression));
      item.set("operator", runtime_text_node(row.comparison));
      if (row.value) {
        item.set("value", runtime_text_node(*row.value));
      }
      if (!row.description.empty()) {
        item.set("description", runtime_text_node(row.description));
      }
      if (row.disabled) {
        item.set("disabled", YamlNode::bool_value(true));
      }
      assertions.items.push_back(std::move(item));
    }
    block.set("assertions", std::move(assertions));
  }
  if (!runtime.skip_inherited.empty()) {
    YamlNode skip = YamlNode::sequence_value();
    for (const auto &text : runtime.skip_inherited) {
      skip.items.push_back(runtime_text_node(text));
    }
    block.set("skipInherited", std::move(skip));
  }
  // A row without a name is left out: reading drops such an action, so writing it would only
  // put a blank entry into the file (the row Tab adds at the list's end, never typed into).
  const bool any_named = std::ranges::any_of(
      vars.post_response, [](const PostResponseVar &row) { return !is_blank(row.name); });
  if (any_named) {
    YamlNode actions = YamlNode::sequence_value();
    for (const auto &row : vars.post_response) {
      if (is_blank(row.name)) {
        continue;
      }
      YamlNode item = YamlNode::mapping_value();
      item.set("type", runtime_text_node("set-variable"));
      // The phase is stated although the reader would accept the action without it.
      item.set("phase", runtime_text_node("after-response"));
      YamlNode selector = YamlNode::mapping_value();
      selector.set("expression", runtime_text_node(row.expression));
      item.set("selector", std::move(selector));
      YamlNode variable = YamlNode::mapping_value();
      variable.set("name", runtime_text_node(row.name));
      variable.set("scope", runtime_text_node(std::string(enum_text(row.target))));
      item.set("variable", std::move(variable));
      if (!row.enabled) {
        item.set("disabled", YamlNode::bool_value(true));
      }
      actions.items.push_back(std::move(item));
    }
    block.set("actions", std::move(actions));
  }
  // Only blank rows: nothing to keep, and no empty block either.
  if (block.entries.empty()) {
    record.remove("runtime");
    return;
  }
  // The new block replaces the old one whole: a key directly under runtime that is not set above
  // is not carried over, so a new kind of entry needs both a reader and a step here.
  record.set("runtime", std::move(block));
}

} // namespace selvor::opencollection
