#pragma once

#include "features/sidebar/collection_picker.h"
#include "gui/core/app.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/element/scroll_handle.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// Where one row of the picker leads: the collection's or folder's id and name; none when the
// row no longer leads anywhere.
struct CollectionPickerTarget {
  std::string id;
  std::string name;
  std::string collection_id;
};

// What the collection button and its picker show, taken from the app by their entry.
struct CollectionPickerInputs {
  bool open = false;
  std::int64_t highlight = 0;
  gui::ScrollHandle scroll;
  sidebar::CollectionPickerList list;
  // By row of `list`.
  std::vector<std::optional<CollectionPickerTarget>> targets;
  std::vector<sidebar::CollectionMenuEntry> entries;
  // The search field's trimmed text and its hosted input.
  std::string typed;
  std::optional<gui::Entity<input::TextInput>> search_input;
  bool search_focused = false;
  bool favorite = false;
  std::size_t favorites = 0;
  bool no_collections = false;
  // Hands the root's key and action listeners to the card, drawn outside the root view.
  std::function<gui::Div(gui::Div)> root_keys;
};

gui::AnyElement collection_button_view(const CollectionPickerInputs &in, const ShellColors &c,
                                       const shell::ViewUpdate &update, gui::Window &window);

// The request tab bar's collection button and, while open, its picker of collections and folders
// to file the active request into.
gui::AnyElement render_collection_button(SelvorApp &app, gui::Window &window,
                                         gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
