#pragma once

#include "domain/records/auth.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One extra OAuth 2.0 parameter: the "On" pill, name and value cells, the stage and placement
// pills and the remove button. Pill ids are numbered 2 × row + k ("oauth2-param-enabled") and
// 3 × row + k (stage, placement) so that rows never share one.
gui::AnyElement oauth2_param_row(const OAuth2Param &param, std::size_t row, const RowFields *fields,
                                 const shell::ViewUpdate &update, const ShellColors &c);
gui::AnyElement oauth2_param_row(const OAuth2Param &param, std::size_t row, const RowFields *fields,
                                 const gui::WeakEntity<SelvorApp> &weak, const ShellColors &c);

} // namespace selvor::ui
