#include "features/sidebar/collection_picker_view.h"

#include "app/dispatch/root_listeners.h"
#include "app/selvor_app.h"
#include "domain/records/library_tree.h"
#include "domain/text/ascii.h"
#include "features/history/history.h"
#include "features/sidebar/collection_picker.h"
#include "features/sidebar/picker_parts.h"
#include "features/sidebar/sidebar_field_text.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "input/field_view.h"
#include "shell/app_handle.h"
#include "shell/dropdown.h"
#include "shell/focus.h"
#include "shell/hosted_fields.h"
#include "shell/tabs.h"

#include <fmt/format.h>

#include <memory>

namespace selvor::ui {

namespace {

using sidebar::CollectionMenuEntry;
using sidebar::CollectionPickerList;
using sidebar::CollectionPickerRow;

// Each list row: 32 px and room for the largest space above it, so the list stays uniform.
constexpr float item_height = 32 + 4;
// The card's 440 px less its search row, Favorites row, padding and gaps.
constexpr float max_list_height = 440 - 38 - 32 - 12 - 8;
constexpr float indent_per_depth = 21;

gui::Div option_row(bool highlighted, const ShellColors &c) {
  auto row = picker_row(c);
  if (highlighted)
    row.bg(c.element_hover);
  return row;
}

gui::AnyElement count_text(std::size_t n, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .font_family("JetBrains Mono")
      .text_size(11)
      .text_color(c.text_placeholder)
      .child(gui::text(std::to_string(n)));
}

gui::AnyElement icon_and_name(const char *icon, const std::string &name, const ShellColors &c) {
  return gui::div()
      .flex_row()
      .items_center()
      .gap(7)
      .grow()
      .min_w(0)
      .child(gui::svg(icon).size(14).flex_none().color(c.text))
      .child(gui::div().min_w(0).whitespace_nowrap().overflow_hidden().text_ellipsis().child(
          gui::text(name)));
}

// One list row of the picker; an empty element when the row no longer leads anywhere.
gui::AnyElement render_option(const SelvorApp &app, const CollectionPickerList &list, std::size_t i,
                              const AppHandle &weak, const ShellColors &c) {
  auto target = sidebar::resolve_collection_picker_row(app, list, i);
  const LibraryCollection *col = nullptr;
  if (target)
    for (const auto &x : app.collections())
      if (x.id == target->collection_id)
        col = &x;
  const FolderNode *folder =
      col && target->folder_id ? find_folder(col->items, *target->folder_id) : nullptr;
  const CollectionPickerRow &row = list.rows[i];
  const bool is_folder = row.kind == CollectionPickerRow::Kind::folder;
  if (!col || (is_folder && !folder))
    return gui::div().h(item_height);
  const bool lit = app.sidebar.picker_highlight == static_cast<std::int64_t>(i);
  auto press = on_left_press(
      weak, [i](SelvorApp &a, auto &, auto &) { sidebar::choose_collection_menu_option(a, i); });

  auto option = option_row(lit, c).on_mouse_down(gui::MouseButton::left, std::move(press));
  auto wrapper = gui::div().relative().w_full().h(item_height).pt(row.space_above).flex_row();
  if (is_folder) {
    option.id("collection-menu-folder-" + folder->id)
        .child(icon_and_name("icons/folder.svg", folder->name, c))
        .child(count_text(row.request_count, c));
    // Guide lines, one per level, through the whole item so that they join.
    for (std::size_t k = 1; k <= row.depth; ++k)
      wrapper.child(gui::div()
                        .absolute()
                        .top(0)
                        .bottom(0)
                        .left(indent_per_depth * static_cast<float>(k) - 7)
                        .w(1)
                        .bg(c.border));
  } else {
    option.id(fmt::format("collection-menu-option-{}", row.collection_index))
        .child(icon_and_name(row.expanded ? "icons/folder_open.svg" : "icons/folder.svg", col->name,
                             c))
        .child(count_text(row.request_count, c));
    if (row.has_folders) {
      gui::Hsla hover = c.element_selected;
      option.child(
          gui::div()
              .id(fmt::format("collection-menu-toggle-{}", row.collection_index))
              .size(20)
              .flex_none()
              .rounded(4)
              .flex_row()
              .items_center()
              .justify_center()
              .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
              .child(chevron_down_icon(row.expanded, c.text_placeholder))
              .on_mouse_down(gui::MouseButton::left,
                             on_left_press(weak, [id = col->id](SelvorApp &a, auto &, auto &) {
                               sidebar::toggle_collection_menu_expanded(a, id);
                             })));
    }
  }
  return wrapper.child(gui::div()
                           .grow()
                           .min_w(0)
                           .pl(indent_per_depth * static_cast<float>(row.depth))
                           .child(std::move(option)));
}

gui::AnyElement create_row(const SelvorApp &app, const CollectionMenuEntry &entry,
                           std::size_t index, const AppHandle &weak, const ShellColors &c) {
  const bool lit = app.sidebar.picker_highlight == static_cast<std::int64_t>(index);
  const bool folder = entry.kind == CollectionMenuEntry::Kind::new_folder;
  std::string label =
      folder
          ? std::string("New Folder")
          : "Create collection \"" +
                std::string(trim_ascii(sidebar::field_text(app, FieldKind::NewCollection))) + "\"";
  return option_row(lit, c)
      .id(folder ? "collection-menu-create-folder" : "collection-menu-create-collection")
      .on_mouse_down(gui::MouseButton::left,
                     on_left_press(weak,
                                   [index](SelvorApp &a, auto &, auto &) {
                                     sidebar::choose_collection_menu_option(a, index);
                                   }))
      .child(gui::div()
                 .w(12)
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text_accent)
                 .child(gui::text("+")))
      .child(gui::div().grow().min_w(0).whitespace_nowrap().overflow_hidden().text_ellipsis().child(
          gui::text(std::move(label))));
}

gui::AnyElement favorites_row(const SelvorApp &app, const AppHandle &weak, const ShellColors &c) {
  const bool favorite = storage::active_request_is_favorite(app);
  return picker_row(c)
      .id("collection-menu-favorites")
      .flex_none()
      .on_mouse_down(
          gui::MouseButton::left,
          on_left_press(weak, [](SelvorApp &a, auto &,
                                 auto &) { sidebar::choose_collection_menu_favorites(a); }))
      .child(icon_and_name(favorite ? "icons/folder_open.svg" : "icons/folder.svg", "Favorites", c))
      .child(count_text(app.favorites.size(), c));
}

gui::AnyElement search_row(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx,
                           const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  FieldId search = field(FieldKind::NewCollection);
  input::FieldViewArgs args;
  args.field = search;
  args.input = shell::hosted_field_input(app, cx, search);
  args.focused = app.shell.focus.focused_field == search;
  if (args.input && args.focused && !args.input->read().is_focused(window))
    window.refresh();
  args.focus_field = [weak](const FieldId &id) {
    (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &ctx) {
      shell::focus_field(a.shell, id);
      ctx.notify();
    });
  };
  return gui::div()
      .flex_row()
      .items_center()
      .flex_none()
      .h(38)
      .px(4)
      .gap(6)
      .child(gui::svg("icons/search.svg").size(13).flex_none().color(c.text_placeholder))
      .child(input::single_line_field(args)
                 .grow()
                 .h(30)
                 .px(2)
                 .border(0)
                 .bg(gui::Hsla{})
                 .text_size(12.5f));
}

gui::AnyElement collection_picker_card(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  // Built once per frame and shared by the rows the list builds.
  auto list = std::make_shared<const CollectionPickerList>(sidebar::collection_picker_rows(app));
  const auto entries = sidebar::collection_menu_entries(app, list->rows.size());

  auto card = picker_card("collection-menu", c)
                  .top(38)
                  .right(0)
                  .w(272)
                  .max_h(440)
                  .gap(4)
                  .child(search_row(app, window, cx, c))
                  .child(favorites_row(app, weak, c));

  if (!list->rows.empty()) {
    const SelvorApp *self = &app;
    const float height =
        std::min(max_list_height, item_height * static_cast<float>(list->rows.size()));
    card.child(
        gui::uniform_list("collection-menu-target-list", list->rows.size(),
                          [self, list, weak, c](std::size_t a, std::size_t b, gui::Window &) {
                            std::vector<gui::AnyElement> out;
                            for (std::size_t i = a; i < b && i < list->rows.size(); ++i)
                              out.push_back(render_option(*self, *list, i, weak, c));
                            return out;
                          })
            .item_height(item_height)
            .track_scroll(app.sidebar.picker_scroll)
            .w_full()
            .h(height));
  }
  for (std::size_t k = list->rows.size(); k < entries.size(); ++k)
    card.child(create_row(app, entries[k], k, weak, c));
  if (app.collections().empty() &&
      trim_ascii(sidebar::field_text(app, FieldKind::NewCollection)).empty())
    card.child(gui::div()
                   .pt(8)
                   .pl(9)
                   .text_size(12)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No collections yet.")));
  // Drawn deferred, outside the root view: Enter and the arrows of the search field reach the
  // root's key handler through the card.
  return with_root_key_listeners(std::move(card), app, cx);
}

} // namespace

gui::AnyElement render_collection_button(SelvorApp &app, gui::Window &window,
                                         gui::Context<SelvorApp> &cx, const ShellColors &c) {
  const AppHandle weak = cx.weak_self();
  const bool open = app.shell.menus.collection_menu_open;
  gui::Hsla hover = c.element_hover;
  auto button = gui::div()
                    .id("request-collection-button")
                    .size(32)
                    .rounded(16)
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .cursor_pointer()
                    .text_color(open ? c.text : c.text_placeholder)
                    .hover([=, text = c.text](gui::Style &s) {
                      s.background = gui::Fill::solid(hover);
                      s.text.color = text;
                    })
                    .on_mouse_down(gui::MouseButton::left,
                                   on_left_press(weak,
                                                 [](SelvorApp &a, auto &, auto &) {
                                                   a.sidebar.picker_highlight = 0;
                                                   shell::toggle_collection_menu(a.shell);
                                                 }))
                    // No colour of its own: it takes the button's text colour, lit on hover.
                    .child(gui::svg(open ? "icons/folder_open.svg" : "icons/folder.svg").size(15));
  if (open)
    button.bg(c.element_hover);
  auto box = gui::div().relative().flex_none().child(std::move(button));
  if (open)
    box.child(gui::deferred(collection_picker_card(app, window, cx, c)));
  return box;
}

} // namespace selvor::ui
