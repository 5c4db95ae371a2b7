#pragma once

#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_state.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"

#include <functional>
#include <map>
#include <memory>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
struct RequestItem;
} // namespace selvor

namespace selvor::ui {

// Runs a change on the live application and redraws; nothing once it is gone.
using SidebarUpdate = std::function<void(const std::function<void(SelvorApp &)> &)>;

struct SidebarRowContext {
  const SelvorApp &app;
  const sidebar::SidebarRowList &rows;
  SidebarUpdate update;
  bool overflow = false;
  // The name field of the row being renamed; unset when no rename runs.
  std::function<gui::AnyElement()> rename_field;
  gui::Instant now{};
  // Where request rows record their place for the hover card; none in previews.
  std::map<std::string, sidebar::RowSpan> *spans = nullptr;
};

gui::AnyElement render_sidebar_row(const SidebarRowContext &cx, std::size_t index);

struct RequestRowArgs {
  std::string id_prefix;
  const RequestItem *request = nullptr;
  sidebar::RequestSource source;
  bool overflow = false;
  float indent = 0;
};

gui::AnyElement render_request_row(const SidebarRowContext &cx, const RequestRowArgs &args);

// The card beside the sidebar with the full URL of the hovered request whose label was cut;
// an empty element when none shows.
gui::AnyElement render_request_hover_card(const SelvorApp &app, bool overflow, gui::Instant now);

// The label cut to the width the sidebar leaves it, estimated from the character count.
std::string fit_request_label(float sidebar_width, bool compact, const std::string &label,
                              bool overflow, float indent);

} // namespace selvor::ui
