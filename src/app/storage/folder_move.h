#pragma once

#include "core/storage/own_write_marks.h"

#include <filesystem>
#include <optional>
#include <string>

namespace selvor::storage {

// Why a folder of a linked collection cannot have its directory at `to`, or none. `from` is
// where it is now (it need not be on disk yet). Refused: a name longer than a file name may be,
// and one that differs only in case from another entry beside it, which a clone on a disk that
// ignores case would take for the same one.
std::optional<std::string> folder_directory_refusal(const std::filesystem::path &from,
                                                    const std::filesystem::path &to);

// Moves a linked folder's directory whole, in one rename, with every file in it (those the
// program does not know too); what the program knows of its files follows them, so the move
// is not read back as another program's change. A directory not on disk yet is no move. The
// reason, as a sentence, when it cannot.
std::optional<std::string> move_linked_directory(LinkedBaseline &baseline,
                                                 const std::filesystem::path &from,
                                                 const std::filesystem::path &to);

} // namespace selvor::storage
