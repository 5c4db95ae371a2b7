#include "domain/opencollection/scope_write.h"

#include "base/try.h"
#include "domain/opencollection/oc_read.h"
#include "domain/opencollection/oc_text.h"
#include "domain/opencollection/runtime_block.h"
#include "domain/opencollection/text_patch.h"

#include <algorithm>

namespace selvor::opencollection {
namespace {

struct Current {
  std::optional<std::string> name;
  std::vector<EnvVar> variables;
  RequestRuntime runtime;
};

std::optional<std::string> current_name(const YamlNode &root, const std::string &fallback) {
  const YamlNode *info = root.find("info");
  if (!info || !info->is_mapping()) {
    return std::nullopt;
  }
  const YamlNode *name = info->find("name");
  if (name && name->is_string() && !is_blank(name->text)) {
    return std::string(trim_unicode(name->text));
  }
  return fallback;
}

std::vector<EnvVar> shared_rows(const std::vector<EnvVar> &rows) {
  std::vector<EnvVar> out;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
               [](const EnvVar &v) { return !v.local; });
  return out;
}

// What a file's text gives the collection or folder; nothing when it does not read.
std::optional<Current> read_current(std::string_view text, const std::string &fallback,
                                    ScriptSyntax unstated) {
  auto root = root_mapping_from_text(text);
  if (!root) {
    return std::nullopt;
  }
  Current current;
  current.name = current_name(*root, fallback);
  if (!is_blank(text)) {
    auto file = folder_file_from_text(text);
    if (!file) {
      return current;
    }
    const auto &request = file->request;
    current.variables = !file->variables.empty() ? env_vars_from_rows(file->variables)
                        : request                ? env_vars_from_rows(request->variables)
                                                 : std::vector<EnvVar>{};
    current.runtime = scope_runtime_from_file(file->runtime, request, unstated);
  }
  return current;
}

} // namespace

std::expected<std::optional<std::string>, Error> write_scope_file(const ScopeFileInput &in) {
  const std::string existing = in.existing.value_or("");
  YamlNode root = SELVOR_TRY(root_mapping_from_text(existing));
  const YamlNode as_read = root;
  const Current current =
      read_current(existing, in.fallback_name, in.unstated_syntax).value_or(Current{});
  // Rows kept in machine-local overlays are not the shared file's business.
  const std::vector<EnvVar> variables = shared_rows(in.variables);
  const RequestRuntime runtime = in.runtime.value_or(RequestRuntime{});

  const bool name_changed = !current.name || *current.name != in.name;
  const bool variables_changed = variables != current.variables;
  const bool runtime_changed = runtime != current.runtime;
  if (!name_changed && !variables_changed && !runtime_changed) {
    return std::nullopt;
  }
  std::vector<std::string> touched;
  if (name_changed) {
    YamlNode &info = mapping_entry(root, "info");
    info.set("name", YamlNode::string_value(in.name));
    if (!in.existing) {
      if (in.type) {
        info.set("type", YamlNode::string_value(*in.type));
      }
      if (in.seq) {
        info.set("seq", YamlNode::int_value(*in.seq));
      }
    }
    touched.emplace_back("info");
  }
  if (variables_changed) {
    // A file that keeps its variables under `request` (as another client writes them) keeps
    // them there: a top-level list beside it would hide them and leave them stale.
    const YamlNode *request = root.find("request");
    const bool under_request =
        !root.find("variables") && request && request->is_mapping() && request->find("variables");
    auto rows =
        variables.empty()
            ? std::nullopt
            : std::optional(variable_rows_to_yaml(
                  variables, under_request ? request->find("variables") : root.find("variables")));
    if (under_request) {
      set_or_remove_key(mapping_entry(root, "request"), "variables", std::move(rows));
      touched.emplace_back("request");
    } else {
      set_or_remove_key(root, "variables", std::move(rows));
      touched.emplace_back("variables");
    }
  }
  if (runtime_changed) {
    // Scripts a file keeps under `request` (as another client writes them) stay there: a
    // top-level block beside them would be what this program reads, and the client that wrote
    // the file would go on running the old ones.
    const YamlNode *request = root.find("request");
    const YamlNode *kept = request && request->is_mapping() ? request->find("scripts") : nullptr;
    if (!root.find("runtime") && kept && !request->find("runtime") && runtime.assertions.empty() &&
        runtime.skip_inherited.empty()) {
      YamlNode record = YamlNode::mapping_value();
      mapping_entry(record, "runtime").set("scripts", *kept);
      write_runtime_block(record, runtime, RequestVars{}, in.unstated_syntax);
      const YamlNode *block = record.find("runtime");
      const YamlNode *scripts = block ? block->find("scripts") : nullptr;
      set_or_remove_key(mapping_entry(root, "request"), "scripts",
                        scripts ? std::optional<YamlNode>(*scripts) : std::nullopt);
      touched.emplace_back("request");
    } else {
      write_runtime_block(root, runtime, RequestVars{}, in.unstated_syntax);
      touched.emplace_back("runtime");
    }
  }
  if (in.existing && !is_blank(*in.existing)) {
    auto patched =
        SELVOR_TRY(patch_yaml_text(*in.existing, root, touched, {}, std::nullopt, &as_read));
    // A key the patch could not find in place (quoted, or in flow style) gets a second block;
    // such a text no longer reads as intended, and the document is rendered whole instead.
    const auto back = read_current(patched, in.fallback_name, in.unstated_syntax);
    if (back && folder_file_from_text(patched) && root_mapping_from_text(patched) &&
        back->name == std::optional<std::string>(std::string(trim_unicode(in.name))) &&
        back->variables == variables && back->runtime == runtime) {
      return patched;
    }
  }
  return SELVOR_TRY(render_document_text(root));
}

} // namespace selvor::opencollection
