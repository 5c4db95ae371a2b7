#pragma once

#include "domain/git/git_log.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

// The whole details of the commits whose card was shown, by the sha the card asked with. A card
// draws what its row knows until the read lands; one read runs per sha and a failed one is not
// tried again, so a card that cannot be filled costs nothing more. "HEAD" is kept only until
// the next full refresh, since it names another commit after a commit or a checkout.
namespace selvor::collection_git {

class CommitDetailCache {
public:
  const git::CommitDetail *find(const std::string &sha) const;
  // The first time a sha is asked for and not cached: the ticket its read hands back.
  std::optional<std::uint64_t> start_read(const std::string &sha);
  void finish_read(const std::string &sha, std::uint64_t ticket,
                   std::optional<git::CommitDetail> detail);
  void forget_head();

private:
  std::map<std::string, git::CommitDetail> details_;
  std::set<std::string> asked_;
  std::uint64_t head_epoch_ = 0;
};

} // namespace selvor::collection_git
