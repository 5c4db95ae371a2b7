/*
 * Hands out a ticket when a read starts and checks it when the read ends, so a late answer for
 * "HEAD" cannot replace a newer one.
 */
#include "features/git/commit_details.h"

#include <utility>

namespace selvor::collection_git {

namespace {
constexpr const char *head = "HEAD";
}

const git::CommitDetail *CommitDetailCache::find(const std::string &sha) const {
  const auto it = details_.find(sha);
  return it == details_.end() ? nullptr : &it->second;
}

std::optional<std::uint64_t> CommitDetailCache::start_read(const std::string &sha) {
  // The sha stays in `asked_` after its read ends, which rules out a second try.
  if (details_.contains(sha) || !asked_.insert(sha).second)
    return std::nullopt;
  return head_epoch_;
}

void CommitDetailCache::finish_read(const std::string &sha, std::uint64_t ticket,
                                    std::optional<git::CommitDetail> detail) {
  // A read of "HEAD" started before it moved tells of the old commit.
  if (detail && (sha != head || ticket == head_epoch_))
    details_.insert_or_assign(sha, std::move(*detail));
}

void CommitDetailCache::forget_head() {
  details_.erase(head);
  asked_.erase(head);
  // A "HEAD" read holding ticket 0 now meets epoch 1 and is dropped.
  ++head_epoch_;
}

} // namespace selvor::collection_git
