#pragma once

#include "app/sidebar/request_actions.h"
#include "app/sidebar/sidebar_rows.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"

#include <functional>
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

// The label cut to the width the sidebar leaves it, estimated from the character count.
std::string fit_request_label(float sidebar_width, bool compact, const std::string &label,
                              bool overflow, float indent);

} // namespace selvor::ui
