#pragma once

#include "domain/records/runtime.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>
#include <string_view>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// Widths that follow their text in characters: the operator pill 56 to 120 px, the
// description 120 to 280 px, the expression as a key pill (its placeholder while empty).
float assertion_operator_width(std::string_view text);
float assertion_description_width(std::string_view text);
float assertion_expression_width(std::string_view text);

// One declarative assertion of the Assert sub-tab: on/off box, expression, operator, expected
// value, description and delete button. With `fields` the four cells take typing; without it
// they show their texts read-only.
gui::AnyElement assertion_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                              const RuntimeAssertion &row, const ShellColors &c,
                              const RowFields *fields = nullptr);
gui::AnyElement assertion_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                              std::size_t i, const RuntimeAssertion &row, const ShellColors &c,
                              const RowFields *fields = nullptr);

} // namespace selvor::ui
