#pragma once

#include "domain/git/diff_parser.h"
#include "domain/git/git_status.h"
#include "features/git/diff/diff_row_context.h"
#include "gui/element/element.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace selvor::ui::git_diff {

// The change a file header colours its name by, and its staging box (0 unchecked, 1 partly,
// 2 checked), from the file's status entry (none: modified and unchecked).
struct HeaderLook {
  ::selvor::git::ChangeKind change = ::selvor::git::ChangeKind::modified;
  std::uint8_t checkbox = 0;
  bool operator==(const HeaderLook &) const = default;
};
HeaderLook header_look(const ::selvor::git::StatusEntry *entry);
// The file name's colour in the header, by its change.
gui::Hsla header_name_colour(::selvor::git::ChangeKind change, const DiffColors &c);

// The status entry whose path is the file's, or none.
const ::selvor::git::StatusEntry *
status_entry_for_file(const std::vector<::selvor::git::DiffFile> &files, std::size_t file,
                      const std::vector<::selvor::git::StatusEntry> *status);

gui::AnyElement render_diff_file_header(const DiffRowContext &cx, std::size_t index,
                                        const ::selvor::git::DiffFile &file, bool folded);

} // namespace selvor::ui::git_diff
