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

// Removes every line that stands for `trailer` when there is one (the kept lines end in LF),
// else appends it: right under a last line that is already a trailer, else after a blank line.
std::string toggle_commit_trailer(std::string_view message, std::string_view trailer);
// Some line of the message (ended by LF or CR LF), trimmed, is `line` with ASCII letters in
// any case.
bool message_has_line(std::string_view message, std::string_view line);
// Some line starts with "Co-authored-by:" (letters as written).
bool message_has_co_author(std::string_view message);

} // namespace selvor::git
