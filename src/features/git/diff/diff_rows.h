#pragma once

#include "features/git/diff/diff_row_context.h"
#include "features/git/diff/line_rows.h"
#include "gui/element/element.h"

#include <cstddef>
#include <string_view>

namespace selvor::ui::git_diff {

// The syntax of a file by its extension, in either case; none for any other.
DiffLanguage diff_language_for_path(std::string_view path);
// Whether porcelain letters X and Y mean the file is deleted.
bool status_means_deleted(char32_t x, char32_t y);

// Row `index` of the project diff's list; an empty element while nothing fits.
gui::AnyElement render_diff_row(const DiffRowContext &cx, std::size_t index);

} // namespace selvor::ui::git_diff
