#pragma once

#include "domain/records/runtime.h"
#include "domain/template/variable_context.h"
#include "features/sidebar/sidebar_shared_scripts.h"
#include "gui/core/app.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {
class Window;
}

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {
struct SidebarState;
}

namespace selvor::ui {

// What the shared scripts panel shows besides the sidebar's state, taken from the app.
struct ScriptsPanelInputs {
  bool has_collections = false;
  std::string picker_label;
  bool scope_menu_open = false;
  // The scope picker's options while it is open.
  std::vector<sidebar::ScopeOption> scope_options;
  // By kind (before request, after response, tests): the scope has a script of it.
  std::array<bool, 3> has_script{};
  // The script editor of the chosen kind and scope.
  std::function<gui::AnyElement()> editor;
};

// The shared scripts side panel's content below its frame: the Collection and Folder tabs, the
// scope picker, the kind tabs and the script editor with its warnings.
gui::AnyElement scripts_panel_view(const sidebar::SidebarState &state, const ScriptsPanelInputs &in,
                                   const ShellColors &c, const shell::ViewUpdate &update);
// What the editor of the chosen kind shows, gathered by the caller.
struct ScriptsEditorInputs {
  ScriptKind kind = ScriptKind::before_request;
  std::string code;
  // The script's own syntax while it has text, else the setting.
  ScriptSyntax syntax = ScriptSyntax::scrivel;
  // The editor's input, made by the caller, and whether it is the window's focused field.
  std::optional<gui::Entity<input::TextInput>> input;
  bool focused = false;
  // The variables its placeholders resolve against.
  std::shared_ptr<const VariableContext> scope;
  // The completion list at the caret, asked only while the editor is focused.
  std::function<std::optional<gui::AnyElement>()> completions;
};
// The field of the editor of `kind`.
FieldId scripts_editor_field(ScriptKind kind);
// The editor of the chosen kind with its warnings; it embeds the request feature's editor.
gui::AnyElement scripts_editor_pane_view(const ScriptsEditorInputs &in, const ShellColors &c,
                                         const shell::ViewUpdate &update);
// The same for the shell: gathers the inputs from the app, making the editor's input.
gui::AnyElement render_scripts_editor_pane(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                           const ShellColors &c);

// The same content for the shell: gathers the inputs from the app.
gui::AnyElement render_scripts_panel_content(SelvorApp &app, gui::Window &window,
                                             gui::Context<SelvorApp> &cx, const ShellColors &c);

} // namespace selvor::ui
