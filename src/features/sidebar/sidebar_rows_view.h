#pragma once

#include "components/palette.h"
#include "domain/response/last_response_mark.h"
#include "features/sidebar/request_actions.h"
#include "features/sidebar/sidebar_rows.h"
#include "features/sidebar/sidebar_state.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/view_update.h"

#include <functional>
#include <map>
#include <memory>

namespace gui {
class Window;
}

namespace selvor::shell {
struct ShellState;
}

namespace selvor::ui {

// What the rows show of the rest of the program: the library, the settings, the layout and the
// shell's animations. The pointers are the application's own, valid for the frame.
struct SidebarViewInputs {
  SidebarView view = SidebarView::collections;
  const std::vector<LibraryCollection> *collections = nullptr;
  const std::vector<RequestItem> *favorites = nullptr;
  const std::set<std::string> *expanded = nullptr;
  bool collections_loading = false;
  bool animations = true;
  bool compact = false;
  bool label_by_endpoint = false;
  bool show_age = false;
  float width = 240;
  // The row highlights and the hover card's fade.
  const shell::ShellState *shell = nullptr;
  // How the listed requests' last responses ended, by `last_response_key`.
  const std::map<std::string, LastResponseMark> *last_responses = nullptr;
};

struct SidebarRowContext {
  const sidebar::SidebarState &state;
  const SidebarViewInputs &in;
  const components::ShellColors &colors;
  const sidebar::SidebarRowList &rows;
  shell::ViewUpdate update;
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
// `hovered` is the request of the hovered row, found in the history, favorites or collections.
gui::AnyElement render_request_hover_card(const sidebar::SidebarState &state,
                                          const SidebarViewInputs &in, const RequestItem *hovered,
                                          const components::ShellColors &c, bool overflow,
                                          gui::Instant now);

// The label cut to the width the sidebar leaves it, estimated from the character count. With
// `keep_query_end` a label with a query keeps that query's end and loses its middle.
std::string fit_request_label(float sidebar_width, bool compact, const std::string &label,
                              bool overflow, float indent, bool keep_query_end = false);

} // namespace selvor::ui
