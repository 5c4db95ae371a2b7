// The shell's entries to the sidebar's views: each gathers what its view shows from the app,
// does the frame's upkeep and calls the view.
#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "features/sidebar/list_splice.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_view.h"
#include "features/sidebar/tree_edits.h"
#include "shell/animations.h"
#include "shell/scrollbar_fade.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

namespace selvor::ui {

namespace {

// A scrolled list moves its rows from under the card, so the card goes at once.
void hide_hover_card_on_scroll(SelvorApp &app, gui::Instant now) {
  auto &state = app.sidebar;
  const gui::ListState &list =
      app.sidebar_view == SidebarView::history ? state.history_list : state.collections_list;
  float top = list.scroll_top();
  if (top == state.list_scroll_top)
    return;
  state.list_scroll_top = top;
  auto &anim = app.shell.animations;
  float t = shell::eased_record_value(anim.sidebar_list_hover, now, shell::indicator_duration)[0];
  if (anim.sidebar_hover_row.empty() && t <= 0)
    return;
  anim.sidebar_hover_row.clear();
  anim.sidebar_list_hover = {};
}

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
  return in;
}

} // namespace

gui::AnyElement render_sidebar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  sidebar::bind_sidebar(app, cx.app(), cx.weak_self());
  std::string query = sidebar::sidebar_query(sidebar::field_text(app, FieldKind::SidebarSearch));
  auto &state = app.sidebar;
  // A rename whose field lost the focus keeps what was typed.
  if (state.rename && app.shell.focus.focused_field.kind != state.rename->field)
    sidebar::commit_rename(app);

  SidebarInputs in;
  in.rows = sidebar_row_inputs(app);
  in.has_project = app.project_collection_id.has_value();
  in.focused_field = app.shell.focus.focused_field;
  in.search_text = sidebar::field_text(app, FieldKind::SidebarSearch);
  if (state.rename)
    in.rename_text = sidebar::field_text(app, state.rename->field);
  in.searching = !query.empty();
  if (app.sidebar_view == SidebarView::history) {
    std::vector<std::string> keys;
    for (const auto &r : app.history)
      if (sidebar::request_matches(r, query)) {
        in.history.push_back(&r);
        keys.push_back(r.id + '\0' + r.name + '\0' + r.request.url + '\0' +
                       (app.settings.label_requests_by_endpoint ? "true" : "false"));
      }
    sidebar::splice_list_keys(state.history_list, state.history_keys, std::move(keys));
  } else {
    in.collection_rows = sidebar::sidebar_rows_for_frame(app, query);
    if (in.collection_rows->keys != state.collection_keys)
      sidebar::splice_list_keys(state.collections_list, state.collection_keys,
                                in.collection_rows->keys);
  }
  hide_hover_card_on_scroll(app, window.now());
  if (const std::string &id = app.shell.animations.sidebar_hover_row; !id.empty())
    in.hovered = sidebar::find_sidebar_request(app, id);

  constexpr auto fade_slot = static_cast<std::size_t>(layout::ScrollbarFadeSlot::sidebar);
  in.scrollbar_opacity =
      layout::scrollbar_fade_value(app.shell.animations.scrollbar_fades[fade_slot], window.now());
  in.field_input = [self = &app, gui_app = &cx.app()](const FieldId &f,
                                                      input::TextInputOptions options) {
    return hosted_input(*self, *gui_app, f, std::move(options));
  };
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

} // namespace selvor::ui
