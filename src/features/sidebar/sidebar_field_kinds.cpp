// The sidebar's fields: its search, the renames of its rows, the collection menu's box, the
// pickers and the shared scripts' editor.
#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "app/services/request_execution_services.h"
#include "app/services/text_input_services.h"
#include "features/sidebar/sidebar_services.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "features/sidebar/sidebar_view.h"
#include "features/sidebar/tree_edits.h"
#include "shell/field_kinds.h"
#include "shell/keyboard_focus.h"

#include <array>

namespace selvor::shell {
namespace {

using K = FieldKind;

// The kind of script a scope script field edits, from its phase.
ScriptKind scope_script_kind(FieldId field) {
  switch (static_cast<ScriptPhase>(field.row % 3)) {
  case ScriptPhase::BeforeRequest:
    return ScriptKind::before_request;
  case ScriptPhase::AfterResponse:
    return ScriptKind::after_response;
  case ScriptPhase::Tests:
    break;
  }
  return ScriptKind::tests;
}

// A shared script's text lives in the scope the scripts panel shows.
std::string *scope_script_text(SelvorApp &app, FieldId field) {
  return sidebar::scripts_panel_script_mut(app, scope_script_kind(field));
}

std::optional<std::string> read_scope_script_text(const SelvorApp &app, FieldId field) {
  return sidebar::scripts_panel_script_text(app, scope_script_kind(field));
}

std::string search_placeholder(const SelvorApp &app) {
  return app.sidebar_view == SidebarView::history       ? "Search requests..."
         : app.sidebar_view == SidebarView::collections ? "Search collections..."
                                                        : "Search project requests...";
}

std::string workspace_placeholder(const SelvorApp &app) {
  return app.shell.overlays.workspace_switcher_creating
             ? "Type to create workspace..."
             : "Switch workspace, or type a name to create one";
}

const char *new_collection_on_enter(SelvorApp &app, EnterKey) {
  app.services.sidebar->new_collection_action(app);
  return "new_collection_action";
}

const char *commit_rename_on_enter(SelvorApp &app, EnterKey) {
  sidebar::end_rename_by_key(app, true);
  return "commit_rename";
}

// Ahead of the panels beside the sidebar: Escape ends the rename, not the panel the window shows.
const char *cancel_rename_on_escape(SelvorApp &app) {
  return app.services.sidebar->cancel_rename(app) ? "cancel_rename" : nullptr;
}

// The shared scripts' editor: Enter breaks the line, Ctrl+Enter sends.
const char *script_enter(SelvorApp &app, EnterKey key) {
  if (key.control) {
    // Not the request the welcome page covers.
    if (shell::welcome_page_shown(app))
      return "held_by_welcome_page";
    app.services.requests->send_request(app);
    return "send_request";
  }
  app.services.text_input->edit(app, FieldEdit::insert_text, "\n");
  return "insert_text newline";
}

void save_profile(SelvorApp &app, FieldId) {
  if (app.services.storage)
    app.services.storage->save_profile_tree(app);
}

// A box of a menu or picker: Tab does not walk into it from the page.
FieldKindRow box(K kind, std::string_view placeholder = {}) {
  FieldKindRow r;
  r.kind = kind;
  r.placeholder = placeholder;
  r.takes_tab = false;
  return r;
}

std::array<FieldKindRow, 9> make_rows() {
  FieldKindRow search = box(K::SidebarSearch);
  search.placeholder_of = search_placeholder;
  search.kept_in_step = true;
  FieldKindRow workspace = box(K::WorkspaceSearch);
  workspace.placeholder_of = workspace_placeholder;
  workspace.kept_in_step = true;
  // A query picks its first match, whichever row the switcher opened on.
  workspace.after_edit = [](SelvorApp &app, FieldId) {
    app.shell.workspace_switcher_selected = 0;
    app.shell.workspace_list_scroll.scroll_to_item(0);
  };
  FieldKindRow new_collection =
      box(K::NewCollection, "Search collections, or type a name to create one");
  new_collection.enter = new_collection_on_enter;
  new_collection.arrows = [](SelvorApp &app, int delta) {
    app.services.sidebar->move_collection_menu_highlight(app, delta);
    return "move_collection_menu_highlight";
  };
  std::array<FieldKindRow, 3> renames{};
  const K rename_kinds[] = {K::CollectionRename, K::FolderRename, K::RequestRename};
  for (std::size_t i = 0; i < renames.size(); ++i) {
    renames[i] = box(rename_kinds[i], ui::rename_placeholder(rename_kinds[i]));
    renames[i].enter = commit_rename_on_enter;
    renames[i].escape = cancel_rename_on_escape;
  }
  // The filter of the folder's collections sits in a page of its own: Tab walks into it.
  FieldKindRow open_filter;
  open_filter.kind = K::OpenCollectionSearch;
  open_filter.placeholder = "Filter collections…";
  FieldKindRow script;
  script.kind = K::ScopeScript;
  script.mode = input::InputMode::full;
  script.comment_prefix = "// ";
  script.enter = script_enter;
  script.after_edit = save_profile;
  script.text = scope_script_text;
  script.read_text = read_scope_script_text;
  return {search,
          workspace,
          new_collection,
          renames[0],
          renames[1],
          renames[2],
          box(K::ProjectPickerSearch, "Open Recent…"),
          open_filter,
          script};
}

const std::array<FieldKindRow, 9> rows = make_rows();

} // namespace

std::span<const FieldKindRow> sidebar_field_kinds() { return rows; }

} // namespace selvor::shell
