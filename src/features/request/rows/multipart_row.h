#pragma once

#include "domain/records/body.h"
#include "features/request/rows/row_cells.h"
#include "gui/core/entity.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// One part of the Multipart panel: check box, key, Text/File switch, value or file path with
// "Choose…", note and delete button.
gui::AnyElement multipart_row(const RowInputs &in, const shell::ViewUpdate &update, std::size_t i,
                              const MultipartParam &row, const ShellColors &c,
                              const RowFields *fields = nullptr);
gui::AnyElement multipart_row(const SelvorApp &app, const gui::WeakEntity<SelvorApp> &weak,
                              std::size_t i, const MultipartParam &row, const ShellColors &c,
                              const RowFields *fields = nullptr);
// Option `k` (0 Text, 1 File) of row `i`'s kind switch, id ("multipart-kind", 2·i + k).
gui::AnyElement multipart_kind_option(const shell::ViewUpdate &update, std::size_t i, std::size_t k,
                                      MultipartKind current, const ShellColors &c);

} // namespace selvor::ui
