#pragma once

#include "features/request/panels/variable_suggestions.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One row of the variable popup, id ("var-suggestion", position): where the variable can be
// added, or an environment defining it with an "Activate" badge. A press applies it.
gui::AnyElement var_suggestion_row(const shell::ViewUpdate &update, std::size_t position,
                                   const panels::VariableSuggestion &target,
                                   const std::string &name, const ShellColors &c);
gui::AnyElement var_suggestion_row(const gui::WeakEntity<SelvorApp> &weak, std::size_t position,
                                   const panels::VariableSuggestion &target,
                                   const std::string &name, const ShellColors &c);

} // namespace selvor::ui
