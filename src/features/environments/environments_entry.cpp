// The environments feature's entries for the shell: each gathers what its view shows from the
// app and calls the view.
#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "features/environments/env_editing.h"
#include "features/environments/env_panel.h"
#include "features/environments/env_rows.h"
#include "features/environments/env_switcher.h"
#include "features/environments/env_switcher_view.h"
#include "features/environments/environment_actions.h"
#include "features/environments/variable_rows.h"
#include "features/request/request_views.h"
#include "features/sidebar/sidebar.h"
#include "gui/window/window.h"
#include "input/field_colouring.h"
#include "shell/hosted_fields.h"

#include <fmt/format.h>

#include <algorithm>

namespace selvor::ui {
namespace {

// Matches names without regard to ASCII case, as the selection by name does, so badges and ids
// agree with what a choice would select.
template <class List> const auto *named_in(const List &list, const std::string &name) {
  for (const auto &e : list)
    if (iequals_ascii(e.name, name))
      return &e;
  // The cast gives both returns one pointer type; a bare nullptr would make the deduced return
  // type conflict.
  return static_cast<const typename List::value_type *>(nullptr);
}

std::size_t enabled_count(const std::vector<EnvVar> &rows) {
  return static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const EnvVar &v) { return v.enabled; }));
}

void collect_folder_options(const std::vector<CollectionNode> &nodes,
                            const std::string &collection_id,
                            const std::optional<std::string> &edited, std::size_t depth,
                            std::vector<EnvPickerOption> &out) {
  // Each folder is added before its children, with depth one greater per level, so the flat list
  // reads as an indented tree. Nodes that aren't folders are skipped.
  for (const auto &n : nodes)
    if (const auto *f = std::get_if<FolderNode>(&n)) {
      // Folder "f2" of collection "c1" becomes "__folder__:c1:f2", the form compared with the
      // edited id to mark the option shown.
      std::string target = "__folder__:" + collection_id + ":" + f->id;
      // Compared before the push, which moves target away.
      const bool shown = edited == target;
      out.push_back({std::move(target), "env-folder-menu-" + f->id, f->name,
                     enabled_count(f->variables), depth, shown});
      collect_folder_options(f->children, collection_id, edited, depth + 1, out);
    }
}

// The collection the collection tier shows: the edited folder's, else the edited one, else the
// active request's.
const LibraryCollection *scope_collection(const SelvorApp &app) {
  if (auto scope = sidebar::editing_folder_scope(app))
    return scope->first;
  return sidebar::editing_collection(app);
}

// The current name is filled in even while the menu is closed, for the picker to show; the options
// and their counts are gathered only when it is open.
EnvPickerInputs collection_picker_inputs(const SelvorApp &app) {
  EnvPickerInputs in;
  const LibraryCollection *current = scope_collection(app);
  in.open = app.shell.menus.env_collection_picker_open;
  if (current)
    in.current = current->name;
  if (!in.open)
    return in;
  const auto &library = app.collections();
  for (std::size_t i = 0; i < library.size(); ++i) {
    const auto &col = library[i];
    // The element id comes from the position, env-col-opt-0 onwards, while the choice itself
    // carries the collection's id.
    in.options.push_back({col.id, fmt::format("env-col-opt-{}", i), col.name,
                          enabled_count(col.variables), 0, current && current->id == col.id});
  }
  return in;
}

EnvPickerInputs folder_picker_inputs(const SelvorApp &app) {
  EnvPickerInputs in;
  auto scope = sidebar::editing_folder_scope(app);
  // With no folder being edited, the active tab's collection supplies the folders, so one can
  // still be picked.
  const LibraryCollection *col = scope ? scope->first : sidebar::active_collection(app);
  in.open = app.shell.menus.env_folder_picker_open;
  if (scope)
    in.current = scope->second->name;
  // Set whether or not the menu is open, so that having no collection can be told from having one
  // without folders.
  in.has_collection = col != nullptr;
  if (in.open && col)
    collect_folder_options(col->items, col->id, sidebar::env_editing_id(app), 0, in.options);
  return in;
}

// The field's input, made on first use. A field focused before its input existed takes the
// window focus on the next frame.
std::optional<gui::Entity<input::TextInput>>
env_field_input(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx, FieldId f) {
  auto input = shell::hosted_field_input(app, cx, f);
  if (input && app.shell.focus.focused_field == f && !input->read().is_focused(window))
    window.refresh();
  return input;
}

EnvCellInputs env_cell_inputs(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                              FieldId f, bool masked) {
  // The text is filled in for every cell whose row is found, masked or not; what a masked cell
  // lacks until it has the focus is the input.
  EnvCellInputs cell;
  if (const std::string *text = sidebar::env_row_text(app, f))
    cell.text = *text;
  // A secret at rest is drawn without its input.
  if (!masked || app.shell.focus.focused_field == f)
    cell.input = env_field_input(app, window, cx, f);
  return cell;
}

} // namespace

// Names the tiers a choice by this name would select in: "Dev" held by the active collection and
// the workspace gives "Collection · Global".
std::optional<std::string> environment_scope_badge(const SelvorApp &app, const std::string &name) {
  const LibraryCollection *c = sidebar::active_collection(app);
  const bool in_collection = c && named_in(c->environments, name);
  const bool in_global = named_in(app.environments, name) != nullptr;
  if (in_collection && in_global)
    return "Collection · Global";
  if (in_collection)
    return "Collection";
  if (in_global)
    return "Global";
  return std::nullopt;
}

// The collection's environment comes first, so the delete button of a row badged "Collection ·
// Global" refers to the collection's one and not to the workspace's.
std::optional<std::string> environment_row_id(const SelvorApp &app, const std::string &name) {
  if (const LibraryCollection *c = sidebar::active_collection(app))
    if (const auto *e = named_in(c->environments, name))
      return e->id;
  if (const auto *e = named_in(app.environments, name))
    return e->id;
  return std::nullopt;
}

gui::AnyElement render_env_switcher(RootFrame &f, gui::Window &) {
  SelvorApp *app = f.shell.app;
  // The view gets no inputs without an app or while an environment is being created, so it must
  // accept null.
  if (!app || f.shell.overlays.env_switcher_creating)
    return env_switcher_view(f, nullptr);
  // Has to run before env_highlight is read below, as the list of entries may have become shorter
  // since the highlight was set.
  sidebar::clamp_environment_highlight(*app);
  EnvSwitcherInputs in;
  // Rows for existing names get a badge and an id to delete, the create row gets the tier it would
  // create in, and other kinds get neither.
  for (auto &entry : sidebar::environment_switch_entries(*app)) {
    EnvSwitcherRow row;
    if (entry.kind == sidebar::EnvSwitchEntry::Kind::name) {
      row.badge = environment_scope_badge(*app, entry.name);
      row.delete_id = environment_row_id(*app, entry.name);
    } else if (entry.kind == sidebar::EnvSwitchEntry::Kind::create) {
      row.badge = sidebar::environment_create_tier(*app);
    }
    // Moved last, since the badge and id above are looked up by entry.name.
    row.entry = std::move(entry);
    in.rows.push_back(std::move(row));
  }
  in.active = sidebar::active_environment_name(*app);
  in.highlight = app->sidebar.env_highlight;
  in.query = std::string(trim_ascii(sidebar::field_text(*app, FieldKind::EnvironmentSearch)));
  in.scroll = app->sidebar.env_list_scroll;
  return env_switcher_view(f, &in);
}

gui::AnyElement render_env_tier_tabs(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                     const ShellColors &c) {
  EnvTierTabsInputs in;
  in.selected = app.env_panel_tab;
  // The order here is the order of the slots in in_use. The loop runs to the size of in_use, so a
  // slot added there needs a tab added here.
  const EnvPanelTab tabs[] = {EnvPanelTab::folder, EnvPanelTab::collection, EnvPanelTab::global};
  for (std::size_t i = 0; i < in.in_use.size(); ++i)
    in.in_use[i] = sidebar::env_tier_in_use(app, tabs[i]);
  return env_tier_tabs_view(in, c, shell::view_update_of(cx));
}

// Reduces the app to the focused field, the one part of its state the row's view takes; the two
// overloads below do the same and add the handle through which a row makes its changes.
gui::AnyElement path_param_row(const SelvorApp &app, std::size_t i, const KeyValue &row,
                               const ShellColors &c, const RowFields *fields) {
  return path_param_row(RowInputs{.focused = app.shell.focus.focused_field}, i, row, c, fields);
}

gui::AnyElement capture_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                            std::size_t i, const PostResponseVar &row, const ShellColors &c,
                            const RowFields *fields) {
  return capture_row(RowInputs{.focused = app.shell.focus.focused_field}, row_update_of(weak), i,
                     row, c, fields);
}

gui::AnyElement request_var_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                std::size_t i, const EnvVar &row, const ShellColors &c,
                                const RowFields *fields) {
  return request_var_row(RowInputs{.focused = app.shell.focus.focused_field}, row_update_of(weak),
                         i, row, c, fields);
}

// Gathers the panel's inputs and then draws them. It isn't a pure read: it can commit a pending
// rename, refill the name field and create inputs, so the steps run in an order where names are
// settled before they are shown.
gui::AnyElement render_env_scope_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  EnvScopePanelInputs in;
  in.tab = app.env_panel_tab;
  in.focused = app.shell.focus.focused_field;
  // The names are given only when the target's variables are found, so a target that no longer
  // resolves leaves in.target unset.
  if (auto target = sidebar::env_panel_target(app);
      target && sidebar::target_variables(app, *target))
    in.target = sidebar::target_names(app, *target);
  if (in.tab == EnvPanelTab::collection)
    in.picker = collection_picker_inputs(app);
  else if (in.tab == EnvPanelTab::folder)
    in.picker = folder_picker_inputs(app);
  in.name = sidebar::renamable_environment_name(app);
  if (in.name) {
    // The field's text follows the name while another field has the focus.
    const FieldId f = field(FieldKind::EnvName);
    // While the name field has the focus its text belongs to the person typing; overwriting it on
    // each draw would undo every keystroke.
    if (in.focused != f) {
      // The focus left without passing through the focus calls: the typed name still counts.
      if (sidebar::commit_environment_name(app))
        in.name = sidebar::renamable_environment_name(app);
      // Tested again because the commit above re-reads the name, which may now be none. After a
      // refused rename this puts the old name back in the field.
      if (in.name)
        app.shell.field_texts[FieldKind::EnvName] = *in.name;
    }
    in.name_input = env_field_input(app, window, cx, f);
  }
  // With no variables to edit, in.rows stays unset; an existing but empty list sets it to zero
  // rows, so the view can tell the two apart.
  if (const auto *rows = sidebar::editing_variables(app)) {
    in.linked = sidebar::editing_linked_environment(app);
    // A copy: the cells' inputs may be made while the rows are gathered.
    const std::vector<EnvVar> shown = *rows;
    auto &out = in.rows.emplace();
    for (std::size_t i = 0; i < shown.size(); ++i) {
      // Fields are addressed by row position, so the key and value of row i share the index i with
      // the variable itself.
      const FieldId key = field(FieldKind::EnvVarKey, i), value = field(FieldKind::EnvVarValue, i);
      EnvVariableRowInputs row;
      row.var = shown[i];
      // The width is recorded under the value field's id. A field with none recorded keeps the
      // row's default, and the expand test below uses whichever it is.
      if (auto it = app.panels.field_widths.find(value); it != app.panels.field_widths.end())
        row.value_width = it->second;
      row.expanded =
          input::kv_cell_needs_expand(value, in.focused == value, app.settings.always_show_full_kv,
                                      shown[i].value, row.value_width);
      row.key = env_cell_inputs(app, window, cx, key, false);
      // Only the value follows the secret flag; the key above is passed as unmasked, so a secret's
      // name stays readable.
      row.value = env_cell_inputs(app, window, cx, value, shown[i].secret);
      out.push_back(std::move(row));
    }
  }
  // The view receives a pointer to this local, so it has to stay alive until the call below
  // returns.
  const RowFields fields = row_fields(app, cx);
  in.fields = &fields;
  return env_scope_panel_view(in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
