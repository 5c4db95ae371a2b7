#pragma once

#include "domain/git/git_lines.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Matching and ordering of the branch and stash picker's rows.
namespace selvor::git {

struct FuzzyMatch {
  std::int64_t score = 0;
  // Byte offsets of the matched characters, ascending.
  std::vector<std::size_t> positions;
  bool operator==(const FuzzyMatch &) const = default;
};

// Every white-space separated word of the query must match in order within the text; with
// `smart_case` a word holding an upper-case letter compares exactly.
std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view text,
                                      bool smart_case);

// Local branches, and the remote ones no local branch tracks: the current one first, then the
// undated, then the newest.
std::vector<BranchRef> visible_branches(const std::vector<BranchRef> &branches);

struct StashRow {
  StashEntry stash;
  // Offsets into "#<index>: <message>".
  std::vector<std::size_t> positions;
};
std::vector<StashRow> stash_rows(const std::vector<StashEntry> &stashes, std::string_view query);

// Rows of the Branches tab.
struct BranchRow {
  BranchRef branch;
  std::vector<std::size_t> positions;
};
struct CreateBranchRow {
  std::string name;
  std::optional<std::string> error;
};
struct AddRemoteFromUrlRow {
  std::string url;
};
struct AddRemoteRow {
  std::string name, url;
};
using PickerRow = std::variant<BranchRow, CreateBranchRow, AddRemoteFromUrlRow, AddRemoteRow>;

// An scp-like address or an absolute URL, after any leading "git@".
bool looks_like_remote_url(std::string_view text);
// `filter`: 0 all, 1 local, 2 remote. Locals before remotes, then the creation row.
std::vector<PickerRow> branch_rows(const std::vector<BranchRef> &branches, std::uint8_t filter,
                                   std::string_view query);
// While an address waits for its remote's name: one row named by the query.
std::vector<PickerRow> add_remote_rows(std::string_view url, std::string_view query);

struct PickerListItem {
  enum class Kind : std::uint8_t { header, row };
  Kind kind = Kind::row;
  bool remote = false, separated = false;
  std::size_t row = 0;
  bool operator==(const PickerListItem &) const = default;
};
std::vector<PickerListItem> picker_list_items(const std::vector<PickerRow> &rows, bool flat);

// The identity of a row across refreshes ("L:main", "N:new", ...).
std::string picker_row_key(const PickerRow &row);
// A stash's identity: its index shifts as stashes come and go, so it is not part of it.
std::string stash_row_key(const StashEntry &stash);
// The icon of the remote a remote branch's name starts with.
std::optional<std::string> remote_branch_icon(const std::vector<RemoteHost> &remotes,
                                              std::string_view branch);

} // namespace selvor::git
