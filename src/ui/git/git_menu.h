#pragma once

#include "gui/element/div.h"
#include "ui/git/git_pieces.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui::git {

// One row of a git menu.
struct OptionRow {
  enum class Kind : std::uint8_t { check = 1, action = 2 };
  enum class State : std::uint8_t { enabled, disabled, section, separator };
  std::optional<std::string> icon;
  std::string id;
  std::string label;
  std::vector<std::string> key_hints;
  std::optional<std::string> description;
  Kind kind = Kind::action;
  bool checked = false;
  State state = State::enabled;
  std::function<void(SelvorApp &)> handler;
};

// The menu card with its rows; choosing an enabled row closes the git menus (unless the
// menu keeps itself open) and then runs the row's handler. Enabled rows register with the
// menus' keyboard; the highlighted one is lit.
gui::Div option_menu(const std::vector<OptionRow> &rows, bool keep_open, std::string menu_id,
                     const GitColors &c, const GitUpdate &update);

// The rows of the commit options menu: Amend (only with a last commit), Signoff, Skip Hooks.
std::vector<OptionRow> commit_menu_rows(const SelvorApp &app);
gui::Div commit_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update);
// The stage menu of the summary bar and the context menus of the changes list.
std::vector<OptionRow> stage_menu_rows(const SelvorApp &app);
gui::Div stage_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update);
gui::Div changes_context_menu(const SelvorApp &app, const GitColors &c, const GitUpdate &update);

// The chevron half of a split button; its id is the main part's followed by "-menu".
gui::Div split_chevron(std::string id, bool open, const GitColors &c,
                       std::function<void(gui::Window &)> on_press);

} // namespace selvor::ui::git
