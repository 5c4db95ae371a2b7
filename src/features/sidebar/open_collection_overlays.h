#pragma once

#include "components/palette.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/root_render.h"
#include "shell/view_update.h"

#include <functional>
#include <optional>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {
struct SidebarState;
}

namespace selvor::ui {

// What the choice among found collections shows besides the sidebar's state.
struct OpenCollectionSelectInputs {
  std::string filter;
  FieldId focused_field;
  // The hosted input of a field, made on first use.
  std::function<std::optional<gui::Entity<input::TextInput>>(const FieldId &)> field_input;
};

// The choice among the collections found under the chosen folder; nothing when none is asked.
gui::AnyElement open_collection_select_view(const sidebar::SidebarState &state,
                                            const OpenCollectionSelectInputs &in,
                                            const components::ShellColors &colors,
                                            const shell::ViewUpdate &update);

// The choice among found collections; the progress of a running open is the shell's overlay,
// which mirrors the sidebar's flow.
void add_open_collection_overlays(OverlayBuilders &overlays, SelvorApp &app,
                                  gui::Context<SelvorApp> &cx);

} // namespace selvor::ui
