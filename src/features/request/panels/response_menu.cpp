#include "features/request/panels/response_menu.h"

#include "app/dispatch/root_pointer.h"
#include "components/menu_card.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_save.h"
#include "gui/window/window.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor::ui {
namespace {

constexpr float menu_width = 180;

using Act = std::function<void(SelvorApp &, gui::Context<SelvorApp> &)>;

} // namespace

gui::AnyElement response_menu(const ResponseMenuInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c, gui::Window &window) {
  if (!in.has_response)
    return gui::div();
  const bool is_error = in.is_error;
  const bool selected = in.selected;
  const bool copy_text = in.copy_text;
  struct Item {
    const char *id;
    const char *label;
    std::optional<std::string> hint;
    Act act;
  };
  // Each entry shows only when it can act: the window's listeners know the copy entry, Select
  // All and Save As... as always there, but a Copy with nothing to copy or a Select All over an
  // error would be a row that does nothing, so the menu's own conditions hold.
  std::vector<Item> items;
  if (copy_text)
    items.push_back({"response-menu-copy",
                     selected   ? "Copy Selection"
                     : is_error ? "Copy Error"
                                : "Copy Body",
                     "Ctrl+C", [is_error](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                       copy_response_entry(a, cx.app(), is_error);
                     }});
  if (copy_text && in.copy_visible)
    items.push_back({"response-menu-copy-visible", "Copy Visible", std::nullopt,
                     [](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                       panels::copy_visible_response_rows(a, cx.app());
                     }});
  if (!is_error && !selected)
    items.push_back(
        {"response-menu-select-all", "Select All", "Ctrl+A",
         [](SelvorApp &a, gui::Context<SelvorApp> &) { select_all_from_response_menu(a); }});
  items.push_back(
      {"response-menu-save", "Save As...", std::nullopt,
       [](SelvorApp &a, gui::Context<SelvorApp> &cx) { panels::save_response_body(a, cx); }});
  // Kept inside the window.
  gui::Point at = in.at;
  const gui::Size size = window.viewport_size();
  const float height = 8 + 30 * static_cast<float>(items.size());
  at.x = std::max(0.f, std::min(at.x, size.width - menu_width - 4));
  at.y = std::max(0.f, std::min(at.y, size.height - height - 4));
  auto card = components::placed_menu_card("response-menu", menu_width, at, c);
  for (auto &item : items)
    card.child(components::menu_row(
        item.id, item.label, item.hint, c, [update, act = std::move(item.act)](gui::Window &) {
          update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) { act(a, cx); });
        }));
  return card;
}

} // namespace selvor::ui
