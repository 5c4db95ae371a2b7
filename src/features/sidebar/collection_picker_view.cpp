/*
 * Draws the collection button and, while the picker is open, the card under it: search field,
 * Favorites, the list of collections and folders, and a create row. What is drawn comes from the
 * CollectionPickerInputs passed in; nothing here changes the app directly. A press goes through
 * the ViewUpdate to a function in the sidebar namespace, which changes the SelvorApp, and the
 * window is then redrawn. List rows and create rows share one numbering, that of the menu entries,
 * so a single highlight value marks either kind.
 */
#include "features/sidebar/collection_picker_view.h"

#include "components/icon_button.h"
#include "features/sidebar/collection_picker.h"
#include "features/sidebar/picker_parts.h"
#include "features/sidebar/request_actions.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/overlay.h"
#include "gui/element/text.h"
#include "gui/element/uniform_list.h"
#include "input/field_view.h"
#include "shell/dropdown.h"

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
// A folder at depth 2 starts 42 px in, with its guide lines at 14 and 35 px, each 7 px short of
// the indent of its level.
constexpr float indent_per_depth = 21;

// A left press that stops there, runs `fn` on the app and redraws.
template <class F> auto picker_press(const shell::ViewUpdate &update, F fn) {
  // Holds its own copies of the updater and of `fn`, because the press arrives after the function
  // that built the row has returned.
  return [update, fn = std::move(fn)](const gui::MouseDownEvent &, gui::Window &w) {
    w.stop_propagation();
    update([&](SelvorApp &a, auto &) { fn(a); });
    w.refresh();
  };
}

gui::Div option_row(bool highlighted, const ShellColors &c) {
  auto row = picker_row(c);
  if (highlighted)
    row.bg(c.element_hover);
  return row;
}

// Never shrinks, so a long name beside it gives way and the number stays whole.
gui::AnyElement count_text(std::size_t n, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .font_family("JetBrains Mono")
      .text_size(11)
      .text_color(c.text_placeholder)
      .child(gui::text(std::to_string(n)));
}

// Both the group and the name need the zero minimum width: without it a long name would keep its
// full width and push the count aside instead of ending in an ellipsis.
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
gui::AnyElement render_option(const CollectionPickerInputs &in, std::size_t i,
                              const shell::ViewUpdate &update, const ShellColors &c) {
  // The targets run parallel to the list's rows: the caller checks `i` against the rows only, so
  // there must be a target slot, even an empty one, for each row.
  const CollectionPickerList &list = in.list;
  const auto &target = in.targets[i];
  // The blank keeps the full item height, so the rows after it stay where the uniform list expects
  // them.
  if (!target)
    return gui::div().h(item_height);
  const CollectionPickerRow &row = list.rows[i];
  const bool is_folder = row.kind == CollectionPickerRow::Kind::folder;
  // List rows come first among the menu entries, so row `i` is also entry `i` and compares with
  // the highlight directly.
  const bool lit = in.highlight == static_cast<std::int64_t>(i);
  // The ids drawn, not the row's index: the library can change before the press arrives, and
  // the index would then name another collection.
  std::optional<std::string> folder_id;
  // Left empty for a collection row, which files the request into the collection itself rather
  // than one of its folders.
  if (is_folder)
    folder_id = target->id;
  auto press = picker_press(update, [cid = target->collection_id, folder_id](SelvorApp &a) {
    sidebar::pick_collection_menu_target(a, cid, folder_id);
  });

  auto option = option_row(lit, c).on_mouse_down(gui::MouseButton::left, std::move(press));
  auto wrapper = gui::div().relative().w_full().h(item_height).pt(row.space_above).flex_row();
  if (is_folder) {
    // Named by the folder's own id, so the element keeps its identity when rows above it appear or
    // go.
    option.id("collection-menu-folder-" + target->id)
        .child(icon_and_name("icons/folder.svg", target->name, c))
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
    // Numbered by the collection's place among those in scope, not by its row, so expanding a
    // collection above does not rename this one.
    option.id(fmt::format("collection-menu-option-{}", row.collection_index))
        .child(icon_and_name(row.expanded ? "icons/folder_open.svg" : "icons/folder.svg",
                             target->name, c))
        .child(count_text(row.request_count, c));
    // The toggle lies inside the option, which has a press handler of its own. The toggle's press
    // stops there; if it went on to the option, expanding a collection would also file the request
    // and close the picker.
    if (row.has_folders) {
      gui::Hsla hover = c.element_selected;
      option.child(
          components::icon_button(fmt::format("collection-menu-toggle-{}", row.collection_index),
                                  chevron_down_icon(row.expanded, c.text_placeholder), hover,
                                  components::bar_icon_button)
              .on_mouse_down(gui::MouseButton::left,
                             picker_press(update, [id = target->id](SelvorApp &a) {
                               // This changes the remembered set, which decides what is expanded
                               // only while the query is empty. With a query, the matches decide,
                               // and the change shows once the text is cleared.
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

// `index` is the place among all menu entries, list rows included: after five list rows the create
// row has index 5. The press hands over that index, and the entry is looked up in rows built anew
// from the app at that moment.
gui::AnyElement create_row(const CollectionPickerInputs &in, const CollectionMenuEntry &entry,
                           std::size_t index, const shell::ViewUpdate &update,
                           const ShellColors &c) {
  const bool lit = in.highlight == static_cast<std::int64_t>(index);
  const bool folder = entry.kind == CollectionMenuEntry::Kind::new_folder;
  std::string label = folder ? std::string("New Folder") : "Create collection \"" + in.typed + "\"";
  return option_row(lit, c)
      .id(folder ? "collection-menu-create-folder" : "collection-menu-create-collection")
      .on_mouse_down(
          gui::MouseButton::left,
          picker_press(update,
                       [index](SelvorApp &a) { sidebar::choose_collection_menu_option(a, index); }))
      .child(gui::div()
                 .w(12)
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text_accent)
                 .child(gui::text("+")))
      .child(gui::div().grow().min_w(0).whitespace_nowrap().overflow_hidden().text_ellipsis().child(
          gui::text(std::move(label))));
}

// Not one of the menu entries, so the highlight cannot land here and the row takes no index; it is
// reached by a press alone.
gui::AnyElement favorites_row(const CollectionPickerInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c) {
  const bool favorite = in.favorite;
  return picker_row(c)
      .id("collection-menu-favorites")
      .flex_none()
      .on_mouse_down(
          gui::MouseButton::left,
          picker_press(update, [](SelvorApp &a) { sidebar::choose_collection_menu_favorites(a); }))
      // Icon, label and count sit in the row's own 8 px gaps, not in a list row's name group.
      .child(gui::svg(favorite ? "icons/folder_open.svg" : "icons/folder.svg")
                 .size(14)
                 .flex_none()
                 .color(c.text))
      .child(gui::div().grow().min_w(0).whitespace_nowrap().child(gui::text("Favorites")))
      .child(count_text(in.favorites, c));
}

gui::AnyElement search_row(const CollectionPickerInputs &in, gui::Window &window,
                           const shell::ViewUpdate &update, const ShellColors &c) {
  FieldId search = field(FieldKind::NewCollection);
  input::FieldViewArgs args;
  args.field = search;
  args.input = in.search_input;
  args.focused = in.search_focused;
  // The app's state can say the field is focused before the window's focus has reached the input.
  // Another frame is asked for until the two agree.
  if (args.input && args.focused && !args.input->read().is_focused(window))
    window.refresh();
  args.focus_field = [update](const FieldId &id) {
    update([&](SelvorApp &a, auto &) { sidebar::focus_sidebar_field(a, id); });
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

gui::AnyElement collection_picker_card(const CollectionPickerInputs &in, gui::Window &window,
                                       const shell::ViewUpdate &update, const ShellColors &c) {
  // Shared by the rows the list builds, after this frame's locals are gone.
  auto shared = std::make_shared<const CollectionPickerInputs>(in);
  // Both point into the shared copy, not into `in`, and are used only while this function runs;
  // the list's callback holds the copy itself.
  const CollectionPickerList *list = &shared->list;
  const auto &entries = shared->entries;

  auto card = picker_card("collection-menu", c)
                  .top(38)
                  .right(0)
                  .w(272)
                  .max_h(440)
                  .gap(4)
                  .child(search_row(in, window, update, c))
                  .child(favorites_row(in, update, c));

  if (!list->rows.empty()) {
    // The cap is 350 px: nine rows take 324 px and fit whole, while ten would take 360 px, so from
    // there on the list scrolls.
    const float height =
        std::min(max_list_height, item_height * static_cast<float>(list->rows.size()));
    card.child(gui::uniform_list("collection-menu-target-list", list->rows.size(),
                                 [shared, update, c](std::size_t a, std::size_t b, gui::Window &) {
                                   // Builds just the range of rows the list asks for, with the end
                                   // also held to the rows in the shared copy.
                                   std::vector<gui::AnyElement> out;
                                   for (std::size_t i = a; i < b && i < shared->list.rows.size();
                                        ++i)
                                     out.push_back(render_option(*shared, i, update, c));
                                   return out;
                                 })
                   .item_height(item_height)
                   .track_scroll(in.scroll)
                   .w_full()
                   .h(height));
  }
  // The entries past the list rows are the create options. This relies on the entries having been
  // made for the same number of rows as the list holds.
  for (std::size_t k = list->rows.size(); k < entries.size(); ++k)
    card.child(create_row(in, entries[k], k, update, c));
  // Once a name is typed, the row offering to create that collection takes the place of this
  // message.
  if (in.no_collections && in.typed.empty())
    card.child(gui::div()
                   .pt(8)
                   .pl(9)
                   .text_size(12)
                   .text_color(c.text_placeholder)
                   .child(gui::text("No collections yet.")));
  // Drawn deferred, outside the root view: Enter and the arrows of the search field reach the
  // root's key handler through the card.
  return in.root_keys(std::move(card));
}

} // namespace

// The card is built only while the picker is open. It is a child of the same relative box as the
// button, which its top and right offsets are measured from.
gui::AnyElement collection_button_view(const CollectionPickerInputs &in, const ShellColors &c,
                                       const shell::ViewUpdate &update, gui::Window &window) {
  const bool open = in.open;
  gui::Hsla hover = c.element_hover;
  auto button =
      // No colour of its own: the icon takes the button's text colour, lit on hover.
      components::icon_button(
          "request-collection-button",
          gui::svg(open ? "icons/folder_open.svg" : "icons/folder.svg").size(15), std::nullopt,
          components::IconButtonSize{32, 15, 16})
          // No tooltip to name it: a reader hears the menu it opens, and whether it is open.
          .accessible(
              {.role = gui::AccessRole::push_button, .name = "Collection", .expanded = open})
          .text_color(open ? c.text : c.text_placeholder)
          .hover([=, text = c.text](gui::Style &s) {
            // The colours are held by value, as the style callback can run after the reference to
            // the palette has ended.
            s.background = gui::Fill::solid(hover);
            s.text.color = text;
          })
          .on_mouse_down(gui::MouseButton::left, picker_press(update, [](SelvorApp &a) {
                           // Opening and closing both put the highlight back on the first option;
                           // opening also returns the list to its top.
                           sidebar::toggle_collection_picker(a);
                         }));
  // While open, the button keeps its hover background even with the pointer elsewhere, for
  // instance on the card.
  if (open)
    button.bg(c.element_hover);
  auto box = gui::div().relative().flex_none().child(std::move(button));
  if (open)
    box.child(gui::deferred(collection_picker_card(in, window, update, c)));
  return box;
}

} // namespace selvor::ui
