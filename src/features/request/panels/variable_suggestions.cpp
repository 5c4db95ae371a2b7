#include "features/request/panels/variable_suggestions.h"

#include "app/selvor_app.h"
#include "domain/text/ascii.h"
#include "domain/uuid/uuid.h"
#include "features/environments/environments.h"
#include "shell/focus.h"

#include <algorithm>

namespace selvor::panels {

namespace {

template <class Env> bool defines(const Env &env, std::string_view name) {
  return std::any_of(env.variables.begin(), env.variables.end(),
                     [&](const EnvVar &v) { return v.enabled && v.key == name; });
}

std::string unique_environment_name(const SelvorApp &app) {
  const std::string base = "New Environment";
  auto taken = [&](const std::string &n) {
    return std::any_of(app.environments.begin(), app.environments.end(),
                       [&](const Environment &e) { return iequals_ascii(e.name, n); });
  };
  std::string name = base;
  for (int n = 2; taken(name); ++n)
    name = base + " " + std::to_string(n);
  return name;
}

// Makes the environment the selected one of its tier, the workspace's first; its name, or none
// when no environment has the id.
std::optional<std::string> activate(SelvorApp &app, const std::string &id) {
  for (const auto &e : app.environments)
    if (e.id == id) {
      std::string name = e.name;
      sidebar::select_workspace_environment(app, id);
      return name;
    }
  for (const auto &c : app.collections())
    for (const auto &e : c.environments)
      if (e.id == id) {
        std::string name = e.name;
        sidebar::select_collection_environment(app, std::string(c.id), id);
        return name;
      }
  return std::nullopt;
}

} // namespace

// The places offered are the tiers and every environment by name (kind 2), the collection's
// before the workspace's; a folder is not offered: the placeholder's cell does not tell which of
// the request's folders the user means, and the folder menu's Variables edits one directly.
std::vector<VariableSuggestion>
variable_suggestion_targets(const SelvorApp &app, std::string_view name, bool unqualified) {
  std::vector<VariableSuggestion> out;
  const LibraryCollection *collection = sidebar::active_collection(app);
  if (unqualified) {
    if (collection)
      for (const auto &e : collection->environments)
        if (e.id != collection->selected_environment_id && defines(e, name))
          out.push_back({SuggestionKind::defining_environment, e.id, e.name});
    for (const auto &e : app.environments)
      if (e.id != app.active_environment_id && defines(e, name))
        out.push_back({SuggestionKind::defining_environment, e.id, e.name});
  }
  out.push_back({SuggestionKind::globals, std::nullopt, "Globals"});
  if (collection) {
    out.push_back(
        {SuggestionKind::collection, collection->id, "Collection \u00b7 " + collection->name});
    for (const auto &e : collection->environments)
      out.push_back({SuggestionKind::environment, e.id, collection->name + " \u00b7 " + e.name});
  }
  for (const auto &e : app.environments)
    out.push_back({SuggestionKind::environment, e.id, e.name});
  out.push_back({SuggestionKind::new_environment, std::nullopt, "New environment"});
  return out;
}

void apply_variable_suggestion(SelvorApp &app, const VariableSuggestion &target,
                               const std::string &name) {
  app.panels.variable_suggestion.reset();
  std::string editing_id;
  std::optional<std::string> activated;
  switch (target.kind) {
  case SuggestionKind::globals:
    editing_id = sidebar::globals_environment_id;
    break;
  case SuggestionKind::new_environment: {
    Environment env;
    env.id = uuid_v7();
    env.name = unique_environment_name(app);
    editing_id = env.id;
    app.environments.push_back(std::move(env));
    break;
  }
  case SuggestionKind::defining_environment:
  case SuggestionKind::environment:
    // An environment is chosen as well as edited.
    if (!target.id)
      return;
    editing_id = *target.id;
    activated = activate(app, editing_id);
    break;
  default:
    if (!target.id)
      return;
    editing_id = *target.id;
    break;
  }
  if (!app.layout.env_panel_open)
    sidebar::toggle_environment_panel(app);
  sidebar::set_env_editing_id(app, editing_id);
  std::vector<EnvVar> *rows = sidebar::editing_variables_mut(app);
  if (!rows) {
    // Said rather than nothing at all: the press the user made had no effect.
    set_status(app, "That variable list no longer exists", true);
    return;
  }
  auto it =
      std::find_if(rows->begin(), rows->end(), [&](const EnvVar &v) { return v.key == name; });
  if (it == rows->end()) {
    EnvVar v;
    v.key = name;
    rows->push_back(std::move(v));
    it = rows->end() - 1;
  }
  shell::focus_field(app.shell,
                     field(FieldKind::EnvVarValue, static_cast<std::uint64_t>(it - rows->begin())));
  sidebar::save_profile(app);
  set_status(app, activated ? "Activated " + *activated : "Add a value for this variable");
}

} // namespace selvor::panels
