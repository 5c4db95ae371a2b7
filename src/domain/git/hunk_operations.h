#pragma once

#include "domain/git/conflict_blocks.h"
#include "domain/git/diff_parser.h"
#include "domain/git/git_runner.h"

#include <cstddef>
#include <string>

// The background steps of the project diff's hunk and conflict operations: each works on its
// own copies and gives the notice text or the failure message.
namespace selvor::git {

GitResult stage_hunk_step(const std::string &folder, const DiffFile &file, std::size_t hunk,
                          bool use_fallback, bool whole_file);
GitResult unstage_hunk_step(const std::string &folder, const DiffFile &file, std::size_t hunk,
                            bool use_fallback);
// The hunk's patch applied to the work tree reversed.
GitResult restore_hunk_step(const std::string &folder, const std::string &patch);
GitResult resolve_conflict_step(const std::string &folder, const std::string &path,
                                std::size_t block, ConflictChoice choice);

// The text after the last "/".
std::string path_file_name(const std::string &path);
std::string conflicts_left_text(const std::string &file_name, std::size_t left);

} // namespace selvor::git
