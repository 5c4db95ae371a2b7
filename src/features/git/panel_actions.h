#pragma once

#include "domain/git/co_authors.h"
#include "domain/git/git_status.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace selvor {
struct SelvorApp;
}

// The git panel's smaller actions: staging a file, why no commit can be made, the branch
// field, the large commit editor, co-authors, the pull-request page and a changed file's
// request.
namespace selvor::collection_git {

// The letters an entry shows at once, before git has staged (`stage`) or unstaged it.
std::pair<char32_t, char32_t> letters_after_staging(char32_t x, char32_t y, bool stage);

// Stages the file unless it is fully staged, then unstages it; a rename takes both paths.
void toggle_entry_staging(SelvorApp &app, const std::string &path);
// The status entries of one section of the changes list, in status order.
std::vector<git::StatusEntry> section_entries(const SelvorApp &app, std::string_view section);
// Stages the section's files unless every one is fully staged, then unstages them.
void toggle_section_staging(SelvorApp &app, std::string_view section);

// Why no commit can be made now, or none.
std::optional<std::string> commit_blocker(const SelvorApp &app);

// Creates the branch the branch-name field names, closing the new-branch row.
void create_branch_from_input(SelvorApp &app);
// The commit editor's new-branch row: shown with the focus in its field, or closed with its
// text emptied.
void open_new_branch_row(SelvorApp &app);
void cancel_new_branch_row(SelvorApp &app);

void open_commit_editor(SelvorApp &app);
void close_commit_editor(SelvorApp &app);

// Opens the list of recent authors, or closes it when it is open.
void toggle_co_author_list(SelvorApp &app);
// Adds the person's trailer to the commit message, or removes it when it is there.
void add_co_author(SelvorApp &app, const git::CoAuthor &person);

// Opens the hosting site's page that starts a pull request from the current branch.
// The hosting site's page for a pull request of the current branch; none for a remote that
// is no known site (a local path, say).
std::optional<std::string> pull_request_page(const SelvorApp &app);
void open_pull_request_page(SelvorApp &app);

// The id of the request a changed file of the repository holds, or none.
std::optional<std::string> find_request_for_path(const SelvorApp &app, const std::string &path);
// Opens the request a changed file holds in a tab.
void open_entry_request(SelvorApp &app, const std::string &path);
// The diff of that one changed file.
void open_file_diff(SelvorApp &app, const std::string &path);
// The project diff of the work tree against the default branch; an error notice when no
// default branch is known.
void compare_with_default_branch(SelvorApp &app);
// What a press on a changed file opens, by the entry click setting; `control` swaps the project
// diff and the file's own diff.
void open_entry_click_target(SelvorApp &app, const std::string &path, bool control);

} // namespace selvor::collection_git
