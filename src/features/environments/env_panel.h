#pragma once

#include "domain/records/session_tab.h"
#include "domain/records/variables.h"
#include "gui/core/app.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

struct RowFields;

// The tab the panel shows, and by tab (Folder, Collection, Global) whether the tier holds
// variables in force.
struct EnvTierTabsInputs {
  EnvPanelTab selected = EnvPanelTab::collection;
  std::array<bool, 3> in_use{};
};

// The Folder, Collection and Global tabs of the environment side panel.
gui::AnyElement env_tier_tabs_view(const EnvTierTabsInputs &in, const ShellColors &c,
                                   const shell::ViewUpdate &update);
// The same for the shell: gathers the inputs from the app.
gui::AnyElement render_env_tier_tabs(const SelvorApp &app, gui::Context<SelvorApp> &cx,
                                     const ShellColors &c);
// One option of the tier's picker: a collection, or a folder at its depth in the collection.
struct EnvPickerOption {
  // What a press edits: the collection's id, or the folder's editing id.
  std::string target;
  std::string element_id;
  std::string name;
  std::size_t variables_in_force = 0;
  std::size_t depth = 0;
  bool shown = false; // the one the panel edits now
};

// The collection picker of the Collection tier or the folder picker of the Folder tier.
struct EnvPickerInputs {
  bool open = false;
  // The button's label; none says "Select collection" or "Select folder".
  std::optional<std::string> current;
  // The folder picker only: whether there is a collection whose folders it lists.
  bool has_collection = false;
  std::vector<EnvPickerOption> options;
};

// A key or value cell of a variable row: its text, and its input (made by the caller) unless
// it shows a secret at rest.
struct EnvCellInputs {
  std::string text;
  std::optional<gui::Entity<input::TextInput>> input;
};

struct EnvVariableRowInputs {
  EnvVar var;
  EnvCellInputs key;
  EnvCellInputs value;
  // Whether the value shows its whole text, and the width it was last laid out at.
  bool expanded = false;
  std::optional<float> value_width;
};

// What the panel's body shows, gathered by the caller.
struct EnvScopePanelInputs {
  EnvPanelTab tab = EnvPanelTab::collection;
  EnvPickerInputs picker; // not drawn on the Global tier
  FieldId focused = FieldId::none();
  // What the panel edits, and where it lives ("Stage Two", "My API"; "Globals", "Workspace").
  std::optional<std::pair<std::string, std::string>> target;
  // The edited environment's name when it can be renamed here, and the name field's input.
  std::optional<std::string> name;
  std::optional<gui::Entity<input::TextInput>> name_input;
  // The edited list's rows; none while nothing is chosen.
  std::optional<std::vector<EnvVariableRowInputs>> rows;
  // The edited list is an environment of a collection linked to a folder.
  bool linked = false;
  // The template fields of the window for the values that are not secret (their placeholders
  // coloured, the completion list below the focused one); none draws them as plain fields.
  const RowFields *fields = nullptr;
};

// The panel's body: the collection or folder picker of the tier, the name of the edited
// environment, then the variable rows.
gui::AnyElement env_scope_panel_view(const EnvScopePanelInputs &in, const ShellColors &c,
                                     const shell::ViewUpdate &update);
// The same for the shell: gathers the inputs from the app, making the fields' inputs.
gui::AnyElement render_env_scope_panel(SelvorApp &app, gui::Window &window,
                                       gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
