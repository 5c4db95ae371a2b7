/*
 * Keeps two tiers of environments, the workspace's list with its active id and each collection's
 * list with its selected id, and works out which environment applies to the tab in front. Reading
 * goes through the const library; writing takes collections_mut and finds the collection again by
 * id. Selecting, creating and deleting set the status line and save the profile, while
 * rename_environment leaves saving to its caller. A name typed in the panel takes two steps that
 * share app.sidebar.env_name_typed_for: the first notes which environment it was typed for, the
 * second renames that one.
 */
#include "features/environments/environment_actions.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/opencollection/environments.h"
#include "domain/text/ascii.h"
#include "domain/uuid/uuid.h"
#include "features/environments/env_editing.h"
#include "shell/pending_delete.h"

#include <algorithm>
#include <utility>

namespace selvor::sidebar {

namespace {

// Points into the tab list, so the result holds only until that list changes; null when no request
// tab has the active id.
const shell::RequestTab *active_tab(const SelvorApp &app) {
  for (const auto &t : app.shell.tabs.request_tabs)
    if (t.id == app.shell.tabs.active_request_tab_id)
      return &t;
  return nullptr;
}

// Names compare ASCII case-insensitively, lengths equal.
template <class List> auto find_named(List &list, const std::string &name) {
  return std::find_if(list.begin(), list.end(),
                      [&](const auto &e) { return iequals_ascii(e.name, name); });
}

// List is deduced const or not, so one helper serves both reading and writing; a missing id gives
// end(), which callers test before use.
template <class List> auto find_id(List &list, const std::string &id) {
  return std::find_if(list.begin(), list.end(), [&](const auto &e) { return e.id == id; });
}

std::string trim(const std::string &s) { return std::string(trim_ascii(s)); }

// File-based ids of two names can coincide ("Прод" and "Тест" both slug to dashes): a taken id
// gets a numbered suffix so that each environment keeps its own file.
std::string unique_file_environment_id(const LibraryCollection &c, const std::string &name) {
  std::string base = opencollection::environment_id_for_file(c.id, name);
  std::string id = base;
  // With base and base-2 both taken, n reaches 3 and the id becomes base-3.
  for (int n = 2; find_id(c.environments, id) != c.environments.end(); ++n)
    id = base + "-" + std::to_string(n);
  return id;
}

// The environment now at `index` (the next one), else the new last one, else none.
template <class List> std::optional<std::string> neighbour_id(const List &list, std::size_t index) {
  // Called after the erase, with the index the erased entry had. Erasing B from [A, B, C] leaves C
  // at index 1, and C is chosen; erasing C leaves size 2, so index 2 falls through to the last
  // one, B.
  if (index < list.size())
    return list[index].id;
  if (!list.empty())
    return list.back().id;
  return std::nullopt;
}

// Characters no file name holds on one of the systems a linked folder is shared with.
bool fits_file_name(std::string_view name) {
  // Both consist of allowed characters but name directories, so the character test below would let
  // them through.
  if (name == "." || name == "..")
    return false;
  return std::none_of(name.begin(), name.end(), [](char ch) {
    // Where plain char is signed, the bytes of a UTF-8 name such as "Прод" are negative and would
    // count as below 0x20; as unsigned they are 0x80 or more and pass.
    const auto c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F ||
           std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos;
  });
}

// Only reports the refusal; the caller still has to return false itself.
void refuse_rename(SelvorApp &app, const std::string &why, const std::string &old_name) {
  set_status(app, why + " \u2014 it stays \"" + old_name + "\"", true);
}

} // namespace

namespace {

// Looks in the workspace before the collections, the same order in which rename_environment picks
// the tier to change.
std::optional<std::string> environment_name_of(const SelvorApp &app, const std::string &id) {
  if (auto it = find_id(app.environments, id); it != app.environments.end())
    return it->name;
  for (const auto &c : app.collections())
    if (auto it = find_id(c.environments, id); it != c.environments.end())
      return it->name;
  return std::nullopt;
}

} // namespace

std::optional<std::string> renamable_environment_name(const SelvorApp &app) {
  auto t = env_panel_target(app);
  if (!t ||
      (t->kind != EnvTargetKind::workspace_environment &&
       t->kind != EnvTargetKind::collection_environment) ||
      !target_variables(app, *t))
    return std::nullopt;
  return target_names(app, *t).first;
}

void note_environment_name_typed(SelvorApp &app) {
  // The name field renames the environment it opened on.
  const FieldId f = field(FieldKind::EnvName);
  // A binding is made only while the name field has the focus, and it is looked up afresh below
  // because this call may just have created it.
  if (!env_field_binding(app, f) && app.shell.focus.focused_field == f)
    bind_focused_env_field(app);
  const EnvFieldBinding *b = env_field_binding(app, f);
  // The id comes from the binding and not from the panel's present target, so a name typed for one
  // environment can't land on another the panel has moved to.
  if (b && target_variables(app, b->target))
    app.sidebar.env_name_typed_for = b->target.id;
}

bool commit_environment_name(SelvorApp &app) {
  // The note is cleared before the rename is tried. Enter followed by leaving the field therefore
  // commits once, and a refused name isn't refused a second time.
  const auto id = std::exchange(app.sidebar.env_name_typed_for, std::nullopt);
  if (!id)
    return false;
  if (!rename_environment(app, *id, app.shell.field_texts[FieldKind::EnvName]))
    return false;
  save_profile(app);
  return true;
}

// Every check comes before the first write, so a refusal leaves both tiers as they were. An
// unknown id or an unchanged name returns false without a message.
bool rename_environment(SelvorApp &app, const std::string &id, const std::string &typed) {
  const auto old_name = environment_name_of(app, id);
  if (!old_name)
    return false;
  const std::string name = trim(typed);
  // An exact comparison after trimming: " Dev " typed for "Dev" changes nothing, while "dev" goes
  // on as a real rename.
  if (name == *old_name)
    return false;
  if (name.empty()) {
    refuse_rename(app, "An environment needs a name", *old_name);
    return false;
  }
  if (!fits_file_name(name)) {
    refuse_rename(app, "An environment name can't hold / \\ : * ? \" < > | or control characters",
                  *old_name);
    return false;
  }
  auto taken = [&](const auto &list) {
    // The environment itself is left out, or changing only the case, "dev" to "Dev", would be
    // refused as a duplicate of itself.
    return std::any_of(list.begin(), list.end(),
                       [&](const auto &e) { return e.id != id && iequals_ascii(e.name, name); });
  };
  // A workspace environment keeps its id when renamed, so app.active_environment_id needs no
  // update here.
  if (auto it = find_id(app.environments, id); it != app.environments.end()) {
    if (taken(app.environments)) {
      refuse_rename(app, "Another workspace environment is named \"" + name + "\"", *old_name);
      return false;
    }
    it->name = name;
  } else {
    const LibraryCollection *owner = nullptr;
    for (const auto &c : app.collections())
      if (find_id(c.environments, id) != c.environments.end())
        owner = &c;
    if (!owner)
      return false;
    if (taken(owner->environments)) {
      refuse_rename(app, "Another environment of " + owner->name + " is named \"" + name + "\"",
                    *old_name);
      return false;
    }
    // A linked collection names an environment by its file, which follows the name.
    std::string new_id = id;
    if (!owner->linked_path.empty()) {
      const std::string file_id = opencollection::environment_id_for_file(owner->id, name);
      // The file ids of both names are compared, not the new one with the present id, which may
      // carry a suffix. If "Прод" has the id base-2 and "Тест" gives the same base, the id stays
      // base-2.
      if (file_id != opencollection::environment_id_for_file(owner->id, *old_name))
        new_id = file_id;
      // A file id another environment holds refuses the rename; unlike creation, no numbered
      // suffix is tried.
      if (auto other = find_id(owner->environments, new_id);
          other != owner->environments.end() && other->id != id) {
        refuse_rename(
            app, "\"" + name + "\" would share a file with the environment \"" + other->name + "\"",
            *old_name);
        return false;
      }
    }
    // Copied before collections_mut, because taking the library for writing may copy it and owner
    // points into the one that was read.
    const std::string owner_id = owner->id;
    for (auto &c : collections_mut(app)) {
      if (c.id != owner_id)
        continue;
      // The owner was chosen for holding this id, so the result is used without a test for end().
      auto e = find_id(c.environments, id);
      e->name = name;
      e->id = new_id;
      // Selections refer to environments by id. Left on the old id, this one would match nothing
      // and the collection would appear to have no environment selected.
      if (c.selected_environment_id == id)
        c.selected_environment_id = new_id;
    }
    for (auto &[collection, chosen] : app.collection_environment_ids)
      if (collection == owner_id && chosen == id)
        chosen = new_id;
    // The panel and its name field stay on the environment: the focus may stay in the field.
    if (new_id != id)
      environment_id_changed(app, owner_id, id, new_id);
  }
  set_status(app, "Renamed environment: " + name);
  return true;
}

void save_profile(SelvorApp &app) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

const LibraryCollection *active_collection(const SelvorApp &app) {
  // A runner tab in front is the active tab: its collection's environments are the ones it
  // runs with and the switcher offers.
  const std::string *id = nullptr;
  // Once a runner id is set, the request tabs aren't consulted: if no runner tab has that id, the
  // result is null.
  if (const auto &runner = app.shell.tabs.active_runner_id) {
    for (const auto &t : app.shell.tabs.runner_tabs)
      if (t.id == *runner)
        id = &t.collection_id;
  } else if (const shell::RequestTab *tab = active_tab(app); tab && tab->collection_id) {
    id = &*tab->collection_id;
  }
  if (!id)
    return nullptr;
  for (const auto &c : app.collections())
    if (c.id == *id)
      return &c;
  return nullptr;
}

LibraryCollection *active_collection_mut(SelvorApp &app) {
  const LibraryCollection *c = active_collection(app);
  if (!c)
    return nullptr;
  // The id is copied and the collection looked up again in the writable library, since the pointer
  // found by reading may belong to a copy that writing replaces. With no active collection the
  // library isn't taken for writing at all.
  std::string id = c->id;
  auto &library = collections_mut(app);
  auto it = find_id(library, id);
  return it == library.end() ? nullptr : &*it;
}

// The collection's selection wins over the workspace's. A selected id that its list no longer
// holds is passed over, and the workspace tier is tried next.
std::optional<std::string> active_environment_name(const SelvorApp &app) {
  if (const auto *c = active_collection(app); c && c->selected_environment_id) {
    auto it = find_id(c->environments, *c->selected_environment_id);
    if (it != c->environments.end())
      return it->name;
  }
  if (app.active_environment_id) {
    auto it = find_id(app.environments, *app.active_environment_id);
    if (it != app.environments.end())
      return it->name;
  }
  return std::nullopt;
}

// Goes one step further than active_environment_name: with nothing chosen it gives the first
// workspace environment, so an id can come back where the name is none.
std::optional<std::string> active_environment_id(const SelvorApp &app) {
  if (const auto *c = active_collection(app); c && c->selected_environment_id) {
    if (find_id(c->environments, *c->selected_environment_id) != c->environments.end())
      return c->selected_environment_id;
  }
  if (app.active_environment_id)
    return app.active_environment_id;
  if (!app.environments.empty())
    return app.environments.front().id;
  return std::nullopt;
}

std::string environment_status_label(const SelvorApp &app) {
  std::vector<std::string> parts;
  // The collection's name comes first: "Dev" selected there and "Local" in the workspace read "Dev
  // · Local". A selection whose id isn't found adds no part.
  if (const auto *c = active_collection(app); c && c->selected_environment_id) {
    auto it = find_id(c->environments, *c->selected_environment_id);
    if (it != c->environments.end())
      parts.push_back(it->name);
  }
  if (app.active_environment_id) {
    auto it = find_id(app.environments, *app.active_environment_id);
    if (it != app.environments.end())
      parts.push_back(it->name);
  }
  if (parts.empty())
    return "No environment";
  std::string out = parts[0];
  for (std::size_t i = 1; i < parts.size(); ++i)
    out += " \u00b7 " + parts[i];
  return out;
}

void select_environment_by_name(SelvorApp &app, const std::optional<std::string> &name) {
  const auto before = env_panel_target(app);
  bool matched = false;
  if (LibraryCollection *c = active_collection_mut(app)) {
    auto it = name ? find_named(c->environments, *name) : c->environments.end();
    matched |= it != c->environments.end();
    // A tier without the name is cleared, not left on its former choice. Choosing "Dev" when only
    // the collection has it also resets the workspace's active environment.
    c->selected_environment_id =
        it == c->environments.end() ? std::nullopt : std::optional<std::string>(it->id);
  }
  auto it = name ? find_named(app.environments, *name) : app.environments.end();
  matched |= it != app.environments.end();
  app.active_environment_id =
      it == app.environments.end() ? std::nullopt : std::optional<std::string>(it->id);
  // The panel shows the new selection's list by itself; a field open on the old one closes.
  if (env_panel_target(app) != before)
    release_environment_focus(app);
  // A name no tier holds clears the selection; the status says that rather than claim it.
  if (!name)
    set_status(app, "No environment");
  else if (matched)
    set_status(app, "Environment: " + *name);
  else
    set_status(app, "No environment named " + *name);
  // Taken after set_status, because the report pairs the message now shown with the label it
  // agrees with; withdraw_outdated_environment_report compares both later. A name that wasn't
  // found leaves no report.
  app.env_panel.reported_choice.reset();
  if (!name || matched)
    app.env_panel.reported_choice =
        EnvChoiceReport{app.status_message, environment_status_label(app)};
  save_profile(app);
}

void withdraw_outdated_environment_report(SelvorApp &app) {
  auto &report = app.env_panel.reported_choice;
  // While collections load, the label may lack the collection's part, so the report is kept and
  // judged on a later call.
  if (!report || app.collections_loading)
    return;
  // Another message has taken the status line, so only the report is dropped and that message
  // stays.
  if (app.status_message != report->message || app.status_is_error) {
    report.reset();
    return;
  }
  if (environment_status_label(app) == report->label)
    return;
  app.status_message.clear();
  report.reset();
}

// One environment, in the tier the switcher's create row names: the active request's
// collection, else the workspace. Filling both tiers made two environments of one name that a
// rename or a delete then split apart.
std::string environment_create_tier(const SelvorApp &app) {
  return active_collection(app) ? "Collection" : "Global";
}

void create_environment(SelvorApp &app, const std::string &raw_name) {
  std::string name = trim(raw_name);
  if (name.empty())
    return;
  if (LibraryCollection *c = active_collection_mut(app)) {
    // Names match without regard to case, so creating "dev" beside "Dev" selects the existing one.
    if (find_named(c->environments, name) != c->environments.end())
      return select_environment_by_name(app, name);
    CollectionEnvironment env;
    // In a linked collection the id is derived from the file name, which rename_environment relies
    // on when it compares ids; elsewhere a fresh UUID does.
    env.id = c->linked_path.empty() ? uuid_v7() : unique_file_environment_id(*c, name);
    env.name = name;
    c->environments.push_back(std::move(env));
  } else {
    if (find_named(app.environments, name) != app.environments.end())
      return select_environment_by_name(app, name);
    Environment env;
    env.id = uuid_v7();
    env.name = name;
    app.environments.push_back(std::move(env));
  }
  // Selecting also saves, so the new entry is stored here. The status it sets is then replaced by
  // the one below, and since its report no longer matches the message, the next withdrawal check
  // drops the report and leaves "Created environment" standing.
  select_environment_by_name(app, name);
  set_status(app, "Created environment " + name);
}

void delete_environment(SelvorApp &app, const std::string &id) {
  // Read before anything is erased, while the panel's target can still be the environment about to
  // go.
  const auto edited = env_panel_target(app);
  std::optional<EnvTarget> fallback;
  if (auto it = find_id(app.environments, id); it != app.environments.end()) {
    // The position is taken before the erase, which invalidates the iterator; neighbour_id needs
    // it afterwards.
    std::size_t index = static_cast<std::size_t>(it - app.environments.begin());
    app.environments.erase(it);
    if (app.active_environment_id == id)
      app.active_environment_id.reset();
    if (auto next = neighbour_id(app.environments, index))
      fallback = EnvTarget{EnvTargetKind::workspace_environment, {}, *next};
  } else {
    // Searched by reading first, so that an unknown id returns without taking the library for
    // writing.
    bool found = false;
    for (const auto &c : app.collections())
      found |= find_id(c.environments, id) != c.environments.end();
    if (!found)
      return;
    for (auto &c : collections_mut(app)) {
      auto e = find_id(c.environments, id);
      if (e == c.environments.end())
        continue;
      std::size_t index = static_cast<std::size_t>(e - c.environments.begin());
      c.environments.erase(e);
      // Tests whether the selected id still exists instead of comparing it with the deleted one,
      // so a selection that already matched nothing is cleared too.
      if (c.selected_environment_id &&
          find_id(c.environments, *c.selected_environment_id) == c.environments.end())
        c.selected_environment_id.reset();
      auto next = neighbour_id(c.environments, index);
      // A collection left without environments sends the panel to its own variables; an emptied
      // workspace leaves the fallback unset.
      fallback = next ? EnvTarget{EnvTargetKind::collection_environment, c.id, *next}
                      : EnvTarget{EnvTargetKind::collection_variables, c.id, {}};
      break;
    }
  }
  // The panel that edited it goes on to its neighbour (none when it was the last workspace one).
  if (edited && edited->id == id &&
      (edited->kind == EnvTargetKind::workspace_environment ||
       edited->kind == EnvTargetKind::collection_environment))
    app.env_panel.pick = EnvPanelPick{fallback, app.env_panel_tab, env_panel_context(app)};
  release_environment_focus(app);
  set_status(app, "Deleted environment");
  save_profile(app);
}

// Deletes nothing: it records what the question is about, replacing a question already pending.
void ask_delete_environment(SelvorApp &app, const std::string &id, const std::string &name) {
  app.shell.overlays.pending_delete =
      shell::PendingDelete{shell::PendingDelete::Kind::environment, id, name};
  app.pending_delete_armed_at.reset();
}

} // namespace selvor::sidebar
