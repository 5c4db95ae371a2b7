/*
 * Builds YAML trees for collection, folder and environment files and turns them into text. The
 * managed forms share rows_node for variables and extensions_node for id and order, while the
 * linked environment form takes its rows from opencollection::variable_rows_to_yaml and carries no
 * extensions. Each public function fills a mapping and hands it to text_of, which passes an
 * emitter error on or makes sure of the closing line feed.
 */
#include "domain/persistence/yaml_forms.h"

#include "base/try.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/text_patch.h"
#include "domain/yaml/yaml_writer.h"

namespace selvor::persistence {
namespace {

using yaml::YamlNode;

// An empty value is left out, while both flags are stated even when false: an enabled row with key
// HOST and no value gives name, enabled: true and secret: false. The row's local mark is not
// written in this form.
YamlNode rows_node(const std::vector<EnvVar> &rows) {
  YamlNode list = YamlNode::sequence_value();
  for (const EnvVar &row : rows) {
    YamlNode item = YamlNode::mapping_value();
    item.set("name", YamlNode::string_value(row.key));
    if (!row.value.empty())
      item.set("value", YamlNode::string_value(row.value));
    item.set("enabled", YamlNode::bool_value(row.enabled));
    item.set("secret", YamlNode::bool_value(row.secret));
    list.items.push_back(std::move(item));
  }
  return list;
}

// The scripts and assertions lists are present even when empty; only skip_inherited is dropped
// then.
YamlNode runtime_node(const RequestRuntime &runtime) {
  YamlNode scripts = YamlNode::sequence_value();
  for (const RuntimeScript &script : runtime.scripts) {
    YamlNode item = YamlNode::mapping_value();
    item.set("kind", YamlNode::string_value(std::string(enum_text(script.kind))));
    item.set("code", YamlNode::string_value(script.code));
    // Only a syntax other than scrivel is named, so a missing key stands for scrivel.
    if (script.syntax != ScriptSyntax::scrivel)
      item.set("syntax", YamlNode::string_value(std::string(enum_text(script.syntax))));
    scripts.items.push_back(std::move(item));
  }
  YamlNode assertions = YamlNode::sequence_value();
  for (const RuntimeAssertion &a : runtime.assertions) {
    YamlNode item = YamlNode::mapping_value();
    item.set("expression", YamlNode::string_value(a.expression));
    item.set("operator", YamlNode::string_value(a.comparison));
    // An assertion without a value becomes null, which stays distinct from one whose value is the
    // empty string.
    item.set("value", a.value ? YamlNode::string_value(*a.value) : YamlNode::null_value());
    item.set("description", YamlNode::string_value(a.description));
    item.set("disabled", YamlNode::bool_value(a.disabled));
    assertions.items.push_back(std::move(item));
  }
  YamlNode node = YamlNode::mapping_value();
  node.set("scripts", std::move(scripts));
  node.set("assertions", std::move(assertions));
  if (!runtime.skip_inherited.empty()) {
    YamlNode skip = YamlNode::sequence_value();
    for (const auto &name : runtime.skip_inherited)
      skip.items.push_back(YamlNode::string_value(name));
    node.set("skip_inherited", std::move(skip));
  }
  return node;
}

// is_system_file knows the YAML documents of the data folder by extensions.selvor, so without this
// node a sweep would keep the file as foreign.
YamlNode extensions_node(std::string_view id, std::int64_t order) {
  YamlNode selvor = YamlNode::mapping_value();
  selvor.set("id", YamlNode::string_value(std::string(id)));
  selvor.set("order", YamlNode::int_value(order));
  YamlNode extensions = YamlNode::mapping_value();
  extensions.set("selvor", std::move(selvor));
  return extensions;
}

std::expected<std::string, Error> text_of(const YamlNode &node) {
  auto text = SELVOR_TRY(yaml::yaml_document_text(node));
  if (text.empty() || text.back() != '\n')
    text += '\n';
  return text;
}

} // namespace

std::expected<std::string, Error> managed_scope_text(std::string_view name,
                                                     const std::vector<EnvVar> &rows,
                                                     const RequestRuntime &runtime,
                                                     std::string_view id, std::int64_t order) {
  YamlNode doc = YamlNode::mapping_value();
  YamlNode info = YamlNode::mapping_value();
  info.set("name", YamlNode::string_value(std::string(name)));
  doc.set("info", std::move(info));
  if (!rows.empty())
    doc.set("variables", rows_node(rows));
  if (!runtime.empty())
    doc.set("runtime", runtime_node(runtime));
  doc.set("extensions", extensions_node(id, order));
  return text_of(doc);
}

std::expected<std::string, Error> managed_environment_text(std::string_view name,
                                                           const std::vector<EnvVar> &rows,
                                                           std::string_view id,
                                                           std::int64_t order) {
  YamlNode doc = YamlNode::mapping_value();
  doc.set("name", YamlNode::string_value(std::string(name)));
  // Written even for no rows, unlike in managed_scope_text, so an empty environment still has a
  // variables list.
  doc.set("variables", rows_node(rows));
  doc.set("extensions", extensions_node(id, order));
  return text_of(doc);
}

std::expected<std::string, Error>
environment_file_text(std::string_view name, const std::vector<EnvVar> &rows, std::size_t offset) {
  YamlNode doc = YamlNode::mapping_value();
  doc.set("name", YamlNode::string_value(std::string(name)));
  // As a row added to an existing file is written: a file written whole and rows added later
  // look alike.
  std::vector<EnvVar> shared = rows;
  for (EnvVar &row : shared)
    row.local = false;
  doc.set("variables", opencollection::variable_rows_to_yaml(shared));
  std::string text = SELVOR_TRY(text_of(doc));
  if (offset == 0)
    return text;
  std::vector<std::string> lines;
  // Each line is cut without its line feed. For "a\nb\n" the cuts are "a" at 0 and "b" at 2, then
  // at becomes 4 and the loop ends with no empty last line. find cannot miss, because text_of made
  // the last character a line feed.
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  std::string out;
  for (const auto &line : opencollection::indent_nested_sequences(lines, offset))
    out += line + '\n';
  return out;
}

} // namespace selvor::persistence
