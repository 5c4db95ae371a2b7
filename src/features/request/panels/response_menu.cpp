#include "features/request/panels/response_menu.h"

#include "app/dispatch/root_pointer.h"
#include "app/selvor_app.h"
#include "app/services/request_execution_services.h"
#include "components/menu_card.h"
#include "features/request/panels/response_body_ops.h"
#include "features/request/panels/response_save.h"
#include "features/request/request_panels_services.h"

#include <algorithm>

namespace selvor::ui {
namespace {

constexpr float menu_width = 180;

using Act = std::function<void(SelvorApp &, gui::Context<SelvorApp> &)>;

gui::AnyElement response_menu(SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, RootFrame &f,
                              gui::Window &window) {
  const ResponseRecord *r = panels::active_response(app);
  if (!r)
    return gui::div();
  const bool is_error = r->error.has_value();
  const bool selected = panels::active_response_selection(app).has_value();
  const bool copy_text = app.services.panels->active_response_copy_text(app).has_value();
  struct Item {
    const char *id;
    const char *label;
    std::optional<std::string> hint;
    Act act;
  };
  std::vector<Item> items;
  if (copy_text)
    items.push_back({"response-menu-copy",
                     selected   ? "Copy Selection"
                     : is_error ? "Copy Error"
                                : "Copy Body",
                     "Ctrl+C", [is_error](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                       copy_response_entry(a, cx.app(), is_error);
                     }});
  if (copy_text && app.response_panel == ResponsePanelTab::body &&
      !app.shell.focus.collapsed_response_folds.empty())
    items.push_back({"response-menu-copy-visible", "Copy Visible", std::nullopt,
                     [](SelvorApp &a, gui::Context<SelvorApp> &cx) {
                       panels::copy_visible_response_rows(a, cx.app());
                     }});
  if (!is_error && !selected)
    items.push_back({"response-menu-select-all", "Select All", "Ctrl+A",
                     [](SelvorApp &a, gui::Context<SelvorApp> &) {
                       a.services.requests->select_all_response_body(a);
                       a.shell.overlays.response_menu_open = false;
                     }});
  items.push_back(
      {"response-menu-save", "Save As...", std::nullopt,
       [](SelvorApp &a, gui::Context<SelvorApp> &cx) { panels::save_response_body(a, cx); }});
  // Kept inside the window.
  gui::Point at = app.shell.overlays.response_menu_position;
  const gui::Size size = window.viewport_size();
  const float height = 8 + 30 * static_cast<float>(items.size());
  at.x = std::max(0.f, std::min(at.x, size.width - menu_width - 4));
  at.y = std::max(0.f, std::min(at.y, size.height - height - 4));
  auto card = components::placed_menu_card("response-menu", menu_width, at, f.colors);
  for (auto &item : items)
    card.child(components::menu_row(
        item.id, item.label, item.hint, f.colors, [weak, act = std::move(item.act)](gui::Window &) {
          (void)weak.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
            act(a, cx);
            cx.notify();
          });
        }));
  return card;
}

} // namespace

void add_response_menu_overlay(OverlayBuilders &overlays, SelvorApp &app,
                               gui::Context<SelvorApp> &cx) {
  overlays[RootOverlay::response_menu] = [&app, weak = cx.weak_self()](RootFrame &f,
                                                                       gui::Window &w) {
    return response_menu(app, weak, f, w);
  };
}

} // namespace selvor::ui
