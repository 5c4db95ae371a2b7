#include "features/sidebar/sidebar_view.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "components/scrollbars/scrollbar.h"
#include "features/sidebar/list_splice.h"
#include "features/sidebar/sidebar_field_text.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_rows_view.h"
#include "features/sidebar/tree_edits.h"
#include "gui/element/div.h"
#include "gui/element/list.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "gui/window/window.h"
#include "input/field_view.h"
#include "shell/animations.h"
#include "shell/focus.h"
#include "shell/scrollbar_fade.h"
#include "shell/shell_colors.h"

#include <memory>

namespace selvor::ui {

namespace {

struct Section {
  const char *label;
  const char *icon;
  SidebarView view;
  const char *id;
};

constexpr Section sections[] = {
    {"History", "icons/clock.svg", SidebarView::history, "sidebar-tab-history"},
    {"Collections", "icons/list.svg", SidebarView::collections, "sidebar-tab-collections"},
    {"Project", "icons/folder_open.svg", SidebarView::project, "sidebar-tab-project"},
};

const char *search_placeholder(SidebarView v) {
  switch (v) {
  case SidebarView::history:
    return "Search requests...";
  case SidebarView::collections:
    return "Search collections...";
  case SidebarView::project:
    return "Search project requests...";
  }
  return "";
}

// Labels in capitals: ASCII letters only.
std::string upper_label(std::string_view label) {
  std::string out(label);
  for (char &ch : out)
    if (ch >= 'a' && ch <= 'z')
      ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

gui::AnyElement section_tabs(const SelvorApp &app, const SidebarUpdate &update) {
  const ShellColors c = shell_colors_of(theme_colors(app));
  auto row = gui::div()
                 .id("sidebar-tabs")
                 .flex_row()
                 .items_center()
                 .gap(2)
                 .p(3)
                 .rounded(6)
                 .border(1)
                 .border_color(c.border.with_alpha(c.border.a * 0.6f))
                 .bg(c.element_background);
  for (const auto &s : sections) {
    if (s.view == SidebarView::project && !app.project_collection_id)
      continue;
    const bool selected = app.sidebar_view == s.view;
    const gui::Hsla hover_text = c.text;
    auto tab = gui::div()
                   .id(s.id)
                   .grow()
                   .basis(0)
                   .h(24)
                   .flex_row()
                   .items_center()
                   .justify_center()
                   .gap(6)
                   .rounded(4)
                   .text_size(11)
                   .font_weight(gui::FontWeight::semibold)
                   .text_color(selected ? c.text : c.text_placeholder)
                   .cursor(gui::CursorStyle::pointing_hand)
                   .child(gui::svg(s.icon).size(14))
                   .child(gui::text(upper_label(s.label)));
    if (selected) {
      tab.bg(c.element_selected);
    } else {
      tab.hover([=](gui::Style &st) { st.text.color = hover_text; });
      tab.on_mouse_down(gui::MouseButton::left, [update, view = s.view](const gui::MouseDownEvent &,
                                                                        gui::Window &w) {
        w.stop_propagation();
        update([view](SelvorApp &a) { sidebar::select_sidebar_view(a, static_cast<int>(view)); });
      });
    }
    row.child(std::move(tab));
  }
  return row;
}

gui::AnyElement search_field(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  FieldId f = field(FieldKind::SidebarSearch);
  input::TextInputOptions options;
  options.placeholder = search_placeholder(app.sidebar_view);
  options.text = sidebar::field_text(app, FieldKind::SidebarSearch);
  input::FieldViewArgs args;
  args.field = f;
  args.input = hosted_input(app, cx.app(), f, options);
  args.focused = app.shell.focus.focused_field == f;
  args.focus_field = [weak = cx.weak_self()](const FieldId &id) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      shell::focus_field(a.shell, id);
      c.notify();
    });
  };
  return input::single_line_field(args).h(30).text_size(13);
}

// The name field of the row being renamed, built where the row is drawn.
std::function<gui::AnyElement()> rename_field_builder(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  if (!app.sidebar.rename)
    return {};
  FieldId f = field(app.sidebar.rename->field);
  return [self = &app, gui_app = &cx.app(), weak = cx.weak_self(), f]() -> gui::AnyElement {
    input::TextInputOptions options;
    options.text = sidebar::field_text(*self, f.kind);
    options.placeholder = f.kind == FieldKind::CollectionRename ? "Collection name"
                          : f.kind == FieldKind::FolderRename   ? "Folder name"
                                                                : "Request name";
    input::FieldViewArgs args;
    args.field = f;
    args.input = hosted_input(*self, *gui_app, f, options);
    args.focused = self->shell.focus.focused_field == f;
    args.focus_field = [weak](const FieldId &id) {
      (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
        shell::focus_field(a.shell, id);
        c.notify();
      });
    };
    auto field = input::single_line_field(args).min_w(0).h(26).text_size(13);
    if (f.kind == FieldKind::CollectionRename)
      return field.w(150).flex_none();
    return field.grow();
  };
}

gui::AnyElement history_empty(const SelvorApp &app, bool query) {
  return gui::div().p(8).child(
      gui::div()
          .border(1)
          .border_color(theme_palette(app).border)
          .rounded(8)
          .p(10)
          .text_size(12.5f)
          .text_color(theme_palette(app).muted)
          .child(gui::text(query ? "No matching requests."
                                 : "Paste a curl command or send a request to build history.")));
}

// A scrolled list moves its rows from under the card, so the card goes at once.
void hide_card_on_scroll(SelvorApp &app, gui::Instant now) {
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

} // namespace

gui::AnyElement render_sidebar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx) {
  sidebar::bind_sidebar(app, cx.app(), cx.weak_self());
  SidebarUpdate update = [weak = cx.weak_self()](const std::function<void(SelvorApp &)> &fn) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &c) {
      fn(a);
      c.notify();
    });
  };
  const ThemePalette p = theme_palette(app);
  std::string query = sidebar::sidebar_query(sidebar::field_text(app, FieldKind::SidebarSearch));
  auto &state = app.sidebar;
  // A rename whose field lost the focus keeps what was typed.
  if (state.rename && app.shell.focus.focused_field.kind != state.rename->field)
    sidebar::commit_rename(app);
  auto rename_field = rename_field_builder(app, cx);

  gui::AnyElement list;
  bool overflow = false;
  if (app.sidebar_view == SidebarView::history) {
    std::vector<const RequestItem *> shown;
    std::vector<std::string> keys;
    for (const auto &r : app.history)
      if (sidebar::request_matches(r, query)) {
        shown.push_back(&r);
        keys.push_back(r.id + '\0' + r.name + '\0' + r.request.url + '\0' +
                       (app.settings.label_requests_by_endpoint ? "true" : "false"));
      }
    sidebar::splice_list_keys(state.history_list, state.history_keys, std::move(keys));
    if (shown.empty()) {
      list = history_empty(app, !query.empty());
    } else {
      auto rows = std::make_shared<sidebar::SidebarRowList>();
      const SelvorApp *self = &app;
      list =
          gui::list("sidebar-list", state.history_list,
                    [self, rows, update, shown = std::move(shown)](std::size_t i, gui::Window &w) {
                      if (i >= shown.size())
                        return gui::AnyElement(gui::div());
                      auto *spans = &const_cast<SelvorApp *>(self)->sidebar.row_spans;
                      SidebarRowContext rc{*self, *rows, update, false, {}, w.now(), spans};
                      return render_request_row(rc, {"history-item",
                                                     shown[i],
                                                     {sidebar::RequestSource::Kind::history, {}},
                                                     false,
                                                     0});
                    })
              .grow()
              .min_h(0);
    }
  } else {
    auto rows = sidebar::sidebar_rows_for_frame(app, query);
    if (rows->keys != state.collection_keys)
      sidebar::splice_list_keys(state.collections_list, state.collection_keys, rows->keys);
    const SelvorApp *self = &app;
    overflow =
        state.collections_list.content_height() > state.collections_list.viewport_height() + 0.5f;
    state.rows_built_last_frame = 0;
    list = gui::list("collections-list", state.collections_list,
                     [self, rows, update, overflow, rename_field](std::size_t i, gui::Window &w) {
                       auto &state = const_cast<SelvorApp *>(self)->sidebar;
                       state.rows_built_last_frame++;
                       SidebarRowContext rc{*self,        *rows,   update,          overflow,
                                            rename_field, w.now(), &state.row_spans};
                       return render_sidebar_row(rc, i);
                     })
               .grow()
               .min_h(0);
    if (app.sidebar_view == SidebarView::collections)
      list = gui::div()
                 .id("collections-list-area")
                 .flex_col()
                 .grow()
                 .min_h(0)
                 .child(std::move(list))
                 .on_mouse_down(gui::MouseButton::right,
                                [update](const gui::MouseDownEvent &e, gui::Window &w) {
                                  w.stop_propagation();
                                  update([&](SelvorApp &a) {
                                    a.shell.overlays.collections_menu_open = true;
                                    a.shell.overlays.collections_menu_position = e.position;
                                    a.shell.menus.collection_context_menu.reset();
                                    a.shell.menus.folder_context_menu.reset();
                                    a.shell.menus.menu_highlight = 0;
                                  });
                                });
  }

  hide_card_on_scroll(app, window.now());

  constexpr auto fade_slot = static_cast<std::size_t>(layout::ScrollbarFadeSlot::sidebar);
  components::ScrollbarProps bar;
  bar.id = app.sidebar_view == SidebarView::history ? "sidebar-list-scrollbar"
                                                    : "sidebar-collections-scrollbar";
  bar.thumb = p.border;
  bar.opacity =
      layout::scrollbar_fade_value(app.shell.animations.scrollbar_fades[fade_slot], window.now());
  bar.consume_press = true;
  components::use_list_state(
      bar, app.sidebar_view == SidebarView::history ? state.history_list : state.collections_list);
  bar.drag = [weak = cx.weak_self()]() -> std::optional<float> {
    auto e = weak.upgrade();
    return e ? e->read().sidebar.scrollbar_drag : std::nullopt;
  };
  bar.set_drag = [weak = cx.weak_self()](std::optional<float> grab) {
    (void)weak.update(
        [&](SelvorApp &a, gui::Context<SelvorApp> &) { a.sidebar.scrollbar_drag = grab; });
  };
  const bool animations = app.settings.animations;
  auto track_hover = [weak = cx.weak_self(), animations](bool inside, gui::Window &w) {
    bool changed = false;
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &x) {
      changed = layout::set_scrollbar_visible(a.shell.animations.scrollbar_fades[fade_slot], inside,
                                              w.now(), animations);
      if (changed)
        x.notify();
    });
    if (changed)
      w.refresh();
  };

  return gui::div()
      .id("sidebar")
      .flex_col()
      .flex_none()
      .w(app.layout.sidebar_width_px)
      .h_full()
      .min_h(0)
      .relative()
      .bg(p.panel)
      .text_color(p.text)
      .font_family("Inter")
      .text_size(13)
      .border(gui::layout::Edges{0, 1, 0, 0})
      .border_color(p.border)
      .child(gui::div()
                 .px(8)
                 .pt(8)
                 .pb(6)
                 .flex_col()
                 .gap(8)
                 .child(section_tabs(app, update))
                 .child(search_field(app, cx)))
      .child(gui::div()
                 .id("sidebar-list-scroll-area")
                 .relative()
                 .flex_col()
                 .grow()
                 .min_h(0)
                 .px(6)
                 .pb(6)
                 .on_hover(std::move(track_hover))
                 .child(std::move(list))
                 .child(components::scrollbar(std::move(bar))))
      .child(gui::div()
                 .id("sidebar-resize")
                 .absolute()
                 .top(0)
                 .bottom(0)
                 .right(-4)
                 .w(8)
                 .cursor(gui::CursorStyle::column_resize))
      .child(render_request_hover_card(app, overflow, window.now()));
}

} // namespace selvor::ui
