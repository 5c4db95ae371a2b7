#pragma once

#include "components/click.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "gui/element/text.h"
#include "shell/view_update.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gui {
class Window;
template <class T> class Context;
} // namespace gui

// What every row of the branch and stash picker shares, in the popover and in the modal.
namespace selvor::ui::git_picker {

using ui::git::GitColors;

// Read once per frame and handed to the row renderers by value.
struct PickerContext {
  GitColors colors;
  bool dark = false;
  std::optional<std::size_t> hovered_delete;
  // (name, the revision new branches are based on).
  std::optional<std::pair<std::string, std::string>> default_branch;
  std::optional<std::string> current_branch;
  std::int64_t now = 0;
  bool twelve_hour = false;
  bool alt_held = false;
  // The row at the clamped selection of the current tab.
  std::size_t selected = 0;
  shell::ViewUpdate update;
};

// "Today at 14:05", "Yesterday at 2:05 PM" or the date, in local time.
std::string commit_time_text(std::int64_t now, std::int64_t moment, bool twelve_hour);
// How long ago, in local calendar days past a day: "3 hours ago", "Yesterday", "1 week ago".
std::string commit_age_text(std::int64_t now, std::int64_t moment);

// The card both forms put their parts in: a press on it focuses the query and goes no
// further; a pointer move tells whether Alt is held.
gui::Div picker_card(const PickerContext &cx, float width);

struct PickerRowArgs {
  std::string id;
  std::size_t index = 0;
  bool selected = false;
  std::string icon;
  gui::Hsla icon_color;
  gui::AnyElement content;
  // Shown only while the pointer is over the row.
  std::optional<gui::AnyElement> trailing;
};
// Hovering selects the row; a click selects and confirms it (Ctrl: the secondary way).
gui::AnyElement picker_row(const PickerContext &cx, PickerRowArgs args);

gui::AnyElement picker_meta_separator(const GitColors &c);
// A 14 px icon of the stock set.
gui::AnyElement picker_icon(const std::string &name, gui::Hsla color);
gui::Div picker_muted_label(std::string text, const GitColors &c);
// The marks of the matched characters: each position names a character's first byte.
std::vector<gui::Highlight> match_highlights(std::string_view text,
                                             const std::vector<std::size_t> &positions,
                                             gui::Hsla accent);
// The matched bytes' characters in the accent colour; one line, cut with an ellipsis.
gui::Div highlighted_branch_name(std::string name, const std::vector<std::size_t> &positions,
                                 gui::Hsla color, const GitColors &c);
gui::AnyElement picker_empty_message(std::string id, std::string text, const GitColors &c);
gui::Div picker_footer_bar(const GitColors &c);
// A footer button: the label, then its key hint.
gui::Div picker_footer_button(std::string id, std::string label, std::string hint,
                              const GitColors &c, std::function<void(SelvorApp &)> on_press,
                              const shell::ViewUpdate &update,
                              components::Acts acts = components::Acts::on_press);
// A 22 px square icon button of a row: a stock icon by name, or an icon the caller made.
gui::Div picker_row_button(std::string id, const std::string &icon, const GitColors &c);
gui::Div picker_row_button(std::string id, gui::AnyElement icon, const GitColors &c);
// A tooltip: title and key hint on the first line, then the further lines.
std::function<gui::AnyElement(gui::Window &)> key_hint_tooltip(const GitColors &c,
                                                               std::string title, std::string hint,
                                                               std::vector<std::string> lines);

} // namespace selvor::ui::git_picker
