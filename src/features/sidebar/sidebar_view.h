#pragma once

#include "components/palette.h"
#include "features/sidebar/sidebar_rows_view.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/view_update.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the left column shows besides the sidebar's own state; the sidebar's entry fills it.
struct SidebarInputs {
  SidebarViewInputs rows;
  bool has_project = false;
  FieldId focused_field;
  std::string search_text;
  std::string rename_text;
  // The History section's requests that match the search, in order.
  std::vector<const RequestItem *> history;
  bool searching = false;
  // The Collections or Project rows of this frame.
  std::shared_ptr<const sidebar::SidebarRowList> collection_rows;
  // The request of the row under the pointer, for the hover card.
  const RequestItem *hovered = nullptr;
  float scrollbar_opacity = 1;
  // The section switch's highlight this frame: x within the switch, width and opacity; none
  // until the chosen section has been measured.
  std::optional<std::array<float, 3>> section_pill;
  // After layout: each section's place within the switch; true when the record changed.
  std::function<bool(std::size_t, float, float, gui::Window &)> report_section;
  // The hosted input of a field, made by the shell (the search) or as the rename opened.
  std::function<std::optional<gui::Entity<input::TextInput>>(const FieldId &)> field_input;
  // The list scrollbar's grab offset, kept by the sidebar's state.
  std::function<std::optional<float>()> scrollbar_drag;
  std::function<void(std::optional<float>)> set_scrollbar_drag;
};

// The grey text of an empty rename field of the kind.
std::string_view rename_placeholder(FieldKind kind);

// The left column: section tabs, the search field and the list of the chosen section.
gui::AnyElement sidebar_view(sidebar::SidebarState &state, const SidebarInputs &in,
                             const components::ShellColors &c, const shell::ViewUpdate &update,
                             gui::Window &window);

// The same for the shell: gathers the inputs from the app and does the frame's upkeep first.
gui::AnyElement render_sidebar(SelvorApp &app, gui::Window &window, gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
