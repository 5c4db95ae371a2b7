// The shell's entries to the sidebar's views: each gathers what its view shows from the app,
// does the frame's upkeep and calls the view.
#include "app/dispatch/root_listeners.h"
#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "features/history/history.h"
#include "features/request/request_views.h"
#include "features/sidebar/collection_picker.h"
#include "features/sidebar/collection_picker_view.h"
#include "features/sidebar/list_splice.h"
#include "features/sidebar/open_collection_flow.h"
#include "features/sidebar/open_collection_overlays.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/scripts_panel.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_menus.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "features/sidebar/sidebar_view.h"
#include "features/sidebar/tree_edits.h"
#include "shell/animations.h"
#include "shell/hosted_fields.h"
#include "shell/scrollbar_fade.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

namespace selvor::ui {

namespace {

// A scrolled list moves its rows from under the card, so the card goes at once.
void hide_hover_card_on_scroll(SelvorApp &app, gui::Instant now) {
  auto &state = app.sidebar;
  // Any view other than history reads the collections list here. Both lists are compared with the
  // one stored list_scroll_top, so switching to a view scrolled to another offset, say from 0 to
  // 240, dismisses the card just as a scroll does.
  const gui::ListState &list =
      app.sidebar_view == SidebarView::history ? state.history_list : state.collections_list;
  float top = list.scroll_top();
  if (top == state.list_scroll_top)
    return;
  // Stored before the card is dismissed, so the next frame at the same offset returns early and a
  // card opened since then stays up.
  state.list_scroll_top = top;
  sidebar::dismiss_sidebar_hover_card(app, now);
}

// The collections, favorites, expanded set, shell and last responses are passed as pointers into
// the app, not as copies. The result is therefore good for the frame being built and must not be
// kept past a change to them.
SidebarViewInputs sidebar_row_inputs(const SelvorApp &app) {
  SidebarViewInputs in;
  in.view = app.sidebar_view;
  in.collections = &app.collections();
  in.favorites = &app.favorites;
  in.expanded = &app.expanded_collections;
  in.collections_loading = app.collections_loading;
  in.animations = app.settings.animations;
  in.compact = app.settings.compact_sidebar;
  in.label_by_endpoint = app.settings.label_requests_by_endpoint;
  in.show_age = app.settings.show_sidebar_age;
  in.width = app.layout.sidebar_width_px;
  in.shell = &app.shell;
  in.last_responses = &app.sends.last_responses;
  return in;
}

// Counts requests at every depth by recursion; a folder adds what it holds but not itself. Two
// requests beside a subfolder of three give 1 + 1 + 3 = 5, and an empty folder gives 0.
std::size_t requests_below(const std::vector<CollectionNode> &nodes) {
  std::size_t n = 0;
  for (const auto &node : nodes)
    if (const auto *f = std::get_if<FolderNode>(&node))
      n += requests_below(f->children);
    else
      ++n;
  return n;
}

// The pointer goes into the app's own list and is null when no collection has the id, so callers
// test it and use it at once rather than store it.
const LibraryCollection *collection_with_id(const SelvorApp &app, const std::string &id) {
  for (const auto &c : app.collections())
    if (c.id == id)
      return &c;
  return nullptr;
}

// A scope is kept as ids, so its name is looked up anew on each call and a rename shows at once.
// When the collection or folder no longer exists, the label falls back to a prompt. The folder
// flag matters only while nothing is chosen.
std::string scripts_picker_label(const SelvorApp &app) {
  const auto &scope = app.sidebar.scripts_scope;
  const bool folders = app.sidebar.scripts_scope_is_folder;
  if (!scope)
    return folders ? "Select folder" : "Select collection";
  for (const auto &c : app.collections()) {
    if (c.id != scope->collection_id)
      continue;
    if (!scope->folder_id)
      return c.name;
    const FolderNode *f = find_folder(c.items, *scope->folder_id);
    return f ? f->name : "Select folder";
  }
  return "Select collection";
}

// The script's syntax: its own while it has text, else the setting.
ScriptSyntax shown_script_syntax(const SelvorApp &app, ScriptKind kind) {
  const auto &scope = app.sidebar.scripts_scope;
  if (!scope)
    return app.settings.script_syntax;
  for (const auto &c : app.collections()) {
    if (c.id != scope->collection_id)
      continue;
    // Starts at the collection's own scripts and moves to the folder's when the scope names one.
    const RequestRuntime *r = &c.runtime;
    if (scope->folder_id) {
      const FolderNode *f = find_folder(c.items, *scope->folder_id);
      // A folder that is gone yields the setting; the collection's own script must not lend its
      // syntax to a folder scope.
      if (!f)
        break;
      r = &f->runtime;
    }
    // Code of nothing but blanks counts as no text, so such a script is passed over and the search
    // goes on to the next one of the same kind.
    for (const RuntimeScript &s : r->scripts)
      if (s.kind == kind && !trim_ascii(s.code).empty())
        return s.syntax;
  }
  return app.settings.script_syntax;
}

// A rename's field gets its own input when the rename opens, made here (the rows are built
// later, in the list's layout): one whose edits reach the rename's text, holding the name with
// all of it selected so that what is typed replaces it. Opening with the caret after the
// name would have the typing appended to the old one.
void bind_rename_input(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  auto &rename = app.sidebar.rename;
  if (!rename || rename->input_made)
    return;
  // Set before the input is made, so the work below runs once per rename. Repeating it on later
  // frames would select the whole name again while the user is typing.
  rename->input_made = true;
  const FieldId f = field(rename->field);
  auto input = shell::create_text_input(app, cx, f);
  if (!input)
    return;
  // Only a field that holds the focus gets its text selected; the placeholder is set either way.
  const bool focused = app.shell.focus.focused_field == f;
  (void)input->update([&](input::TextInput &t, input::TextInput::Cx &icx) {
    t.set_placeholder(std::string(rename_placeholder(f.kind)), icx);
    if (focused)
      t.set_selection(0, t.text.size(), false, icx);
  });
  window.refresh();
}

} // namespace

// Settles the state first and draws last: an unfocused rename is committed, an open one gets its
// input, the list on screen is brought in step with its rows, and only then is the view called
// with the gathered inputs.
gui::AnyElement render_sidebar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  sidebar::bind_sidebar(app, cx.app(), cx.weak_self());
  std::string query = sidebar::sidebar_query(sidebar::field_text(app, FieldKind::SidebarSearch));
  auto &state = app.sidebar;
  // A rename whose field lost the focus keeps what was typed.
  if (state.rename && app.shell.focus.focused_field.kind != state.rename->field)
    sidebar::commit_rename(app);
  // Comes after the commit, so a rename that has just ended gets no input, and before the view,
  // whose field lookup below finds inputs but makes none.
  bind_rename_input(app, window, cx);

  SidebarInputs in;
  in.rows = sidebar_row_inputs(app);
  in.has_project = app.project_collection_id.has_value();
  in.focused_field = app.shell.focus.focused_field;
  in.search_text = sidebar::field_text(app, FieldKind::SidebarSearch);
  if (state.rename)
    in.rename_text = sidebar::field_text(app, state.rename->field);
  // Taken from the query that rows are matched against, not from the raw text shown in the field,
  // so text that yields an empty query does not count as a search.
  in.searching = !query.empty();
  if (app.sidebar_view == SidebarView::history) {
    // Keys and history rows are pushed together, so the key at an index belongs to the request at
    // that index. The requests are pointers into app.history.
    std::vector<std::string> keys;
    for (const auto &r : app.history)
      if (sidebar::request_matches(r, query)) {
        in.history.push_back(&r);
        keys.push_back(sidebar::history_row_key(r, app.settings.label_requests_by_endpoint));
      }
    sidebar::splice_list_keys(state.history_list, state.history_keys, std::move(keys));
  } else {
    in.collection_rows = sidebar::sidebar_rows_for_frame(app, query);
    // The list's state outlives the frame, so it is spliced only when the row keys differ from
    // those of the last splice; an unchanged tree leaves it alone.
    if (in.collection_rows->keys != state.collection_keys)
      sidebar::splice_list_keys(state.collections_list, state.collection_keys,
                                in.collection_rows->keys);
  }
  // Runs after the splices so that an offset they shifted is noticed in this same frame, and
  // before the hovered row is looked up.
  hide_hover_card_on_scroll(app, window.now());
  if (const std::string &id = app.shell.animations.sidebar_hover_row; !id.empty())
    in.hovered = sidebar::find_sidebar_request(app, id);

  constexpr auto fade_slot = static_cast<std::size_t>(layout::ScrollbarFadeSlot::sidebar);
  in.scrollbar_opacity =
      layout::scrollbar_fade_value(app.shell.animations.scrollbar_fades[fade_slot], window.now());
  // Looked up, never made here: the rows are built after this frame's render, and the search's
  // input and a rename's are made before it, subscribed to their edits.
  in.field_input = [self = &app](const FieldId &f) -> std::optional<gui::Entity<input::TextInput>> {
    // Gives nothing both when the app has no text input and when no input is hosted under the
    // field's key, so the view has to cope with a field that has no input.
    if (AppTextInput *ti = app_text_input(*self))
      if (auto *e = ti->hosted.entry(shell::hosted_key(*self, f)))
        return e->input;
    return std::nullopt;
  };
  in.section_pill = shell::sidebar_view_pill(app.shell, window.now());
  // The view can call this after the render has returned, so it holds the app weakly. If the app
  // is gone the update does not run and the answer stays false, meaning no bounds changed.
  in.report_section = [weak = cx.weak_self()](std::size_t index, float left, float width,
                                              gui::Window &) {
    bool changed = false;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &) {
      changed = shell::record_sidebar_view_bounds(a.shell, index, left, width);
    });
    return changed;
  };
  // An empty result means either that no drag is under way or that the app is gone; the view need
  // not tell them apart. The setter below ends a drag by storing an empty grab.
  in.scrollbar_drag = [weak = cx.weak_self()]() -> std::optional<float> {
    auto e = weak.upgrade();
    return e ? e->read().sidebar.scrollbar_drag : std::nullopt;
  };
  in.set_scrollbar_drag = [weak = cx.weak_self()](std::optional<float> grab) {
    (void)weak.update(
        [&](SelvorApp &a, gui::Context<SelvorApp> &) { a.sidebar.scrollbar_drag = grab; });
  };
  return sidebar_view(state, in, shell_colors_of(theme_colors(app)), shell::view_update_of(cx),
                      window);
}

gui::AnyElement render_collection_button(SelvorApp &app, gui::Window &window,
                                         gui::Context<SelvorApp> &cx, const ShellColors &c) {
  CollectionPickerInputs in;
  in.open = app.shell.menus.collection_menu_open;
  // While the menu is closed none of this is gathered, which spares the per-row lookups; the view
  // then gets the defaults.
  if (in.open) {
    in.highlight = app.sidebar.picker_highlight;
    in.scroll = app.sidebar.picker_scroll;
    in.list = sidebar::collection_picker_rows(app);
    for (std::size_t i = 0; i < in.list.rows.size(); ++i) {
      // Added before the row is resolved, so targets keeps one entry per row and shares its
      // indexes. If the second of three rows cannot be resolved, its entry stays empty and the
      // third row still finds its target at index 2.
      std::optional<CollectionPickerTarget> &target = in.targets.emplace_back();
      auto at = sidebar::resolve_collection_picker_row(app, in.list, i);
      const LibraryCollection *col = nullptr;
      if (at)
        for (const auto &x : app.collections())
          if (x.id == at->collection_id)
            col = &x;
      if (!col)
        continue;
      // A collection row targets itself, so its id appears as both the first and the last value. A
      // folder row carries its own id and name with the id of the collection that holds it, and
      // stays without a target if the folder is not found.
      if (in.list.rows[i].kind == sidebar::CollectionPickerRow::Kind::collection)
        target = CollectionPickerTarget{col->id, col->name, col->id};
      else if (const FolderNode *f =
                   at->folder_id ? find_folder(col->items, *at->folder_id) : nullptr)
        target = CollectionPickerTarget{f->id, f->name, col->id};
    }
    in.entries = sidebar::collection_menu_entries(app, in.list.rows.size());
    // Trimmed, so a name of spaces alone reaches the view as empty.
    in.typed = std::string(trim_ascii(sidebar::field_text(app, FieldKind::NewCollection)));
    FieldId search = field(FieldKind::NewCollection);
    in.search_input = shell::hosted_field_input(app, cx, search);
    in.search_focused = app.shell.focus.focused_field == search;
    in.favorite = storage::active_request_is_favorite(app);
    in.favorites = app.favorites.size();
    in.no_collections = app.collections().empty();
    // Holds the app and the context by reference, so the view must call it during this render and
    // not store it.
    in.root_keys = [&app, &cx](gui::Div card) {
      return with_root_key_listeners(std::move(card), app, cx);
    };
  }
  return collection_button_view(in, c, shell::view_update_of(cx), window);
}

void add_sidebar_menu_overlays(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx) {
  shell::ViewUpdate update = shell::view_update_of(cx);
  // The builders run later than this function and read the menu state at that time, so they show
  // what is open when drawn. They refer to the app by reference, which must outlive them.
  overlays[RootOverlay::sidebar_context_menus] = [&app, update](RootFrame &f,
                                                                gui::Window &w) -> gui::AnyElement {
    const auto &m = app.shell.menus;
    // Checked first, so the collection menu wins if both menus are set; with neither set the
    // overlay is an empty element.
    if (m.collection_context_menu) {
      CollectionMenuInputs in;
      in.collection_id = *m.collection_context_menu;
      const LibraryCollection *c = collection_with_id(app, in.collection_id);
      in.linked = c && !c->linked_path.empty();
      in.in_collections_view = app.sidebar_view == SidebarView::collections;
      // With no project open the optional is empty and equals no id, so this is false.
      in.is_project = app.project_collection_id == in.collection_id;
      in.at = app.sidebar.menu_position;
      return collection_menu_view(in, f, w, update);
    }
    if (m.folder_context_menu) {
      FolderMenuInputs in;
      in.collection_id = m.folder_context_menu->first;
      in.folder_id = m.folder_context_menu->second;
      const LibraryCollection *c = collection_with_id(app, in.collection_id);
      // If the collection or the folder has gone since the menu opened, the menu is still built,
      // with found left false and no name or count.
      if (const FolderNode *folder = c ? find_folder(c->items, in.folder_id) : nullptr) {
        in.found = true;
        in.name = folder->name;
        in.requests = requests_below(folder->children);
      }
      in.confirms_delete = app.sidebar.menu_confirms_delete;
      in.at = app.sidebar.menu_position;
      return folder_menu_view(in, f, w, update);
    }
    return gui::div();
  };
  overlays[RootOverlay::request_row_menu] = [&app, update](RootFrame &f,
                                                           gui::Window &w) -> gui::AnyElement {
    const auto &m = app.shell.menus;
    if (!m.request_context_menu)
      return gui::div();
    RequestMenuInputs in;
    in.request_id = m.request_context_menu->request_id;
    if (const RequestItem *item = sidebar::find_sidebar_request(app, in.request_id)) {
      in.found = true;
      // An unnamed request is called by its URL, so one with an empty name and the URL /users
      // shows as /users.
      in.name = item->name.empty() ? item->request.url : item->name;
    }
    in.saved = sidebar::collection_of_request(app, in.request_id).has_value();
    in.history = app.sidebar_view == SidebarView::history;
    in.confirms_delete = app.sidebar.menu_confirms_delete;
    in.at = m.request_context_menu->position;
    return request_menu_view(in, f, w, update);
  };
  overlays[RootOverlay::collections_list_menu] = [&app, update](RootFrame &f, gui::Window &w) {
    return collections_list_menu_view(app.shell.overlays.collections_menu_position, f, w, update);
  };
}

void add_open_collection_overlays(OverlayBuilders &overlays, SelvorApp &app,
                                  gui::Context<SelvorApp> &cx) {
  shell::ViewUpdate update = shell::view_update_of(cx);
  // Unlike the menus above, this builder also holds the context by reference, because the filter's
  // input is fetched through it; it must run while that context is alive.
  overlays[RootOverlay::open_collection_choice] = [&app, &cx, update](RootFrame &f, gui::Window &) {
    OpenCollectionSelectInputs in;
    // Without a selection the view is still called, with default inputs, and no field is looked
    // up.
    if (app.sidebar.open_collection_selection) {
      in.filter = sidebar::open_collection_filter(app);
      in.focused_field = app.shell.focus.focused_field;
      in.field_input = [&app, &cx](const FieldId &f) {
        return shell::hosted_field_input(app, cx, f);
      };
    }
    return open_collection_select_view(app.sidebar, in, f.colors, update);
  };
}

gui::AnyElement render_scripts_editor_pane(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                           const ShellColors &c) {
  ScriptsEditorInputs in;
  in.kind = app.sidebar.scripts_kind;
  // A scope without a script of this kind, or no scope at all, reads as empty text, so the editor
  // opens blank.
  in.code = sidebar::scripts_panel_script_text(app, in.kind).value_or("");
  in.syntax = shown_script_syntax(app, in.kind);
  const FieldId field = scripts_editor_field(in.kind);
  // Input, focus and variable scope come from one host made for the same field, so they describe
  // the same editor; the completions are asked for that field too.
  const EditorHost host = editor_host(app, cx, field);
  in.input = host.input;
  in.focused = host.focused;
  in.scope = host.scope;
  in.completions = caret_completions(app, cx.weak_self(), field, c);
  return scripts_editor_pane_view(in, c, shell::view_update_of(cx));
}

gui::AnyElement render_scripts_panel_content(SelvorApp &app, gui::Window &,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c) {
  ScriptsPanelInputs in;
  in.has_collections = !app.collections().empty();
  in.picker_label = scripts_picker_label(app);
  in.scope_menu_open = app.shell.menus.scripts_scope_menu_open;
  if (in.scope_menu_open)
    in.scope_options = sidebar::scope_options(app);
  // The order must match that of has_script, since one index serves both: index 1 is the after
  // response script in each. A new kind needs both arrays extended together.
  const ScriptKind kinds[] = {ScriptKind::before_request, ScriptKind::after_response,
                              ScriptKind::tests};
  for (std::size_t i = 0; i < in.has_script.size(); ++i)
    in.has_script[i] = app.sidebar.scripts_scope &&
                       sidebar::scope_has_script(app, *app.sidebar.scripts_scope, kinds[i]);
  // The pane is built only if the view calls this, so its input is not prepared for nothing. App,
  // context and colors are held by reference, which limits the call to this render.
  in.editor = [&app, &cx, &c] { return render_scripts_editor_pane(app, cx, c); };
  return scripts_panel_view(app.sidebar, in, c, shell::view_update_of(cx));
}

} // namespace selvor::ui
