#pragma once

#include "domain/git/git_lines.h"
#include "features/git/commit_details.h"
#include "features/git/panel/commit_avatar.h"
#include "features/git/panel/git_pieces.h"
#include "gui/element/element.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace selvor::ui::git {

// What a history row needs of the panel, captured when the frame is built.
// A commit list's last item, "Load more commits": a press hands `more` to `update`.
gui::AnyElement load_more_commits_item(std::string id, float height, const GitColors &c,
                                       const GitUpdate &update,
                                       std::function<void(SelvorApp &)> more);

struct HistoryRowContext {
  std::optional<std::size_t> selection;
  bool keyboard_selection = false;
  std::optional<std::string> root;
  std::uint64_t ahead = 0;
  GitColors colors;
  GitUpdate update;
  AvatarSource avatars;
  std::shared_ptr<collection_git::CommitDetailCache> details;
};

// "just now", "1 minute ago", "3 days ago", "1 year ago"; a time in the future is "just now".
std::string commit_age_text(std::int64_t now, std::int64_t then);

// Row `index` of the history list: a commit, the "Load more commits" footer at the end, or
// nothing past it.
gui::AnyElement render_history_row(const HistoryRowContext &cx,
                                   const std::vector<::selvor::git::CommitRow> &rows,
                                   std::size_t index, gui::Window &window);

// The card shown while the pointer rests on a commit: what the row itself knows, and the cache
// whose whole details replace it once read (the read starts with the first card of a sha).
struct CommitCard {
  std::string sha;
  std::string message;
  std::string author_name;
  std::string author_email;
  std::int64_t time = 0;
  std::vector<std::string> tags;
  AvatarSource avatars;
  std::shared_ptr<collection_git::CommitDetailCache> details;
};
std::function<gui::AnyElement(gui::Window &)> commit_card_tooltip(const GitColors &c,
                                                                  CommitCard card);

} // namespace selvor::ui::git
