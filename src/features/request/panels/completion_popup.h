#pragma once

#include "features/request/panels/variable_suggestions.h"
#include "gui/core/entity.h"
#include "gui/element/div.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "input/script_completions.h"
#include "input/template_completions.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {
struct PanelsState;
}

namespace selvor::ui {

// The list open on a field, gathered by the caller: the template completions, the script
// completions or the places a variable can be added; at most one of them.
struct CompletionPopupInputs {
  std::optional<std::vector<input::TemplateCompletionRow>> templates;
  std::optional<std::vector<input::ScriptCompletionRow>> scripts;
  // The variable asked for, and where it can go.
  std::optional<std::string> variable;
  std::vector<panels::VariableSuggestion> targets;
};
// The popup of that list: the template and script lists scroll to their selected row (kept in
// `panels`). None when no list is open on the field.
std::optional<gui::AnyElement> completions_popup(const panels::PanelsState &panels,
                                                 const CompletionPopupInputs &in,
                                                 const ShellColors &c,
                                                 const shell::ViewUpdate &update);
// The list open on `field` in the window.
CompletionPopupInputs completion_popup_inputs(const SelvorApp &app, FieldId field);

// The template completion list under `field` while the completion state is that field's:
// the page of 12 that holds the selected entry. Hangs below the box that holds the field;
// presses on it stop there. None for any other field.
std::optional<gui::AnyElement> render_completions_popup(const SelvorApp &app,
                                                        const gui::WeakEntity<SelvorApp> &weak,
                                                        FieldId field, const ShellColors &c);

// A multi-line editor's popup, for `FieldViewArgs::completions`: the editor hangs it at the
// caret. `app` must outlive the frame's drawing.
std::function<std::optional<gui::AnyElement>()>
caret_completions(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak, FieldId field,
                  const ShellColors &c);

} // namespace selvor::ui
