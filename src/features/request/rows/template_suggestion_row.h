#pragma once

#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "input/template_completions.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One candidate of the template completion popup, id ("template-suggestion", its index in the
// full list): name and detail, and its value, masked for a secret. A press accepts it.
gui::AnyElement template_suggestion_row(const shell::ViewUpdate &update,
                                        const input::TemplateCompletionRow &row,
                                        const ShellColors &c);
gui::AnyElement template_suggestion_row(const gui::WeakEntity<SelvorApp> &weak,
                                        const input::TemplateCompletionRow &row,
                                        const ShellColors &c);

} // namespace selvor::ui
