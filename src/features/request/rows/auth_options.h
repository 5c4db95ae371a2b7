#pragma once

#include "domain/records/auth.h"
#include "features/request/rows/rows_state.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// "No Auth", "Basic", "Bearer Token", ... "Akamai EdgeGrid", by the stored kind.
std::string_view auth_scheme_label(AuthKind kind);

// Row `position` of the scheme menu, id ("auth-type-option", position).
gui::AnyElement auth_type_option_row(const rows::RowsState &rows, AuthKind current,
                                     const shell::ViewUpdate &update, AuthKind kind,
                                     std::size_t position, const ShellColors &c);
gui::AnyElement auth_type_option_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                                     AuthKind kind, std::size_t position, const ShellColors &c);

// A choice's handler: the root object and the chosen option's position.
using ChoiceHandler = std::function<void(SelvorApp &, std::size_t)>;
// One option of a segmented choice, id (`choice_id`, position); a press calls `on_pick` even
// for the option already chosen.
gui::AnyElement segmented_option(const shell::ViewUpdate &update, std::string choice_id,
                                 std::string_view label, bool selected, std::size_t position,
                                 ChoiceHandler on_pick, const ShellColors &c);
// The options of one choice side by side.
gui::AnyElement choice_chip_row(const shell::ViewUpdate &update, const std::string &choice_id,
                                const std::vector<std::string> &labels, std::size_t selected,
                                const ChoiceHandler &on_pick, const ShellColors &c);
gui::AnyElement choice_chip_row(const gui::WeakEntity<SelvorApp> &weak,
                                const std::string &choice_id,
                                const std::vector<std::string> &labels, std::size_t selected,
                                const ChoiceHandler &on_pick, const ShellColors &c);

} // namespace selvor::ui
