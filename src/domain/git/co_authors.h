#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The people a commit can credit as co-authors, and the trailer lines that credit them.
namespace selvor::git {

struct CoAuthor {
  std::string name;
  std::string email;
  bool operator==(const CoAuthor &) const = default;
};

// The authors of the last `commits` commits, newest first, one per e-mail (letters compared
// without case), the user's own e-mail left out, at most `max_people` (at least 1); empty
// when git fails.
std::vector<CoAuthor> read_co_author_candidates(const std::string &root, std::size_t commits,
                                                std::size_t max_people);

// Removes every line equal to `trailer` when there is one, else appends it: right under a
// last line that is already a trailer, else after a blank line.
std::string toggle_commit_trailer(std::string_view message, std::string_view trailer);
// Some line of the message (ended by LF or CR LF) is exactly `line`.
bool message_has_line(std::string_view message, std::string_view line);
// Some line starts with "Co-authored-by:" (letters as written).
bool message_has_co_author(std::string_view message);

} // namespace selvor::git
