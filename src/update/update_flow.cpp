/*
 * Moves one update through checking, downloading, installing and ready, deciding from results that
 * the caller hands in. The result methods answer only in their own phase and for the current
 * generation, so the caller must report check, download and staging in that order. Their return
 * values tell the caller what to run next, and `line` is left alone when there is nothing new to
 * say. A check that leads nowhere restores what was shown before it, except that a failed check
 * the user asked for ends in its own phase.
 */
#include "update/update_flow.h"

namespace selvor::update {

std::optional<std::uint64_t> UpdateFlow::begin_check(bool user_initiated,
                                                     std::optional<StatusLine> &line) {
  if (phase_ == Phase::checking || phase_ == Phase::downloading || phase_ == Phase::installing)
    return std::nullopt;
  // Saved before the phase is overwritten, so that a check started from ready or failed can put
  // that state back when it finds nothing.
  previous_ = phase_;
  previous_version_ = version_;
  previous_message_ = message_;
  user_initiated_ = user_initiated;
  // Results that still carry the older number are dropped from here on.
  ++generation_;
  phase_ = Phase::checking;
  if (user_initiated)
    line = StatusLine{"Checking for Selvor updates…", false};
  return generation_;
}

void UpdateFlow::back_to_previous() {
  // Ready and failed are the two phases worth returning to; after idle or check_failed the flow
  // starts over with empty texts.
  if (previous_ == Phase::ready || previous_ == Phase::failed) {
    phase_ = previous_;
    version_ = previous_version_;
    message_ = previous_message_;
  } else {
    phase_ = Phase::idle;
    version_.clear();
    message_.clear();
  }
}

std::optional<AvailableUpdate>
UpdateFlow::check_finished(std::uint64_t generation,
                           std::expected<std::optional<AvailableUpdate>, Error> result,
                           std::optional<StatusLine> &line) {
  if (generation != generation_ || phase_ != Phase::checking)
    return std::nullopt;
  if (!result) {
    if (user_initiated_) {
      phase_ = Phase::check_failed;
      message_ = result.error().message;
      line = StatusLine{"Update check failed: " + message_, true};
    } else {
      back_to_previous();
    }
    return std::nullopt;
  }
  // What is staged already is not fetched again; only a newer build replaces it.
  if (*result && staged_ && compare_versions((*result)->version, *staged_) <= 0)
    result->reset();
  // Also reached when the update was dropped just above: with 1.2.0 staged, a check that finds
  // 1.2.0 ends here and nothing is downloaded.
  if (!*result) {
    back_to_previous();
    if (user_initiated_)
      line = StatusLine{"Selvor is up to date", false};
    return std::nullopt;
  }
  phase_ = Phase::downloading;
  version_ = (*result)->version.text();
  progress_.reset();
  line = StatusLine{"Downloading Selvor " + version_ + "…", false};
  return std::move(**result);
}

bool UpdateFlow::download_progress(std::uint64_t generation, std::uint64_t counter) {
  if (generation != generation_ || phase_ != Phase::downloading)
    return false;
  // The unknown mark has to be caught before the division, which would turn it into a huge
  // fraction; 250000 becomes 0.25.
  if (counter == UINT64_MAX)
    progress_.reset();
  else
    progress_ = static_cast<float>(static_cast<double>(counter) / 1'000'000.0);
  return true;
}

bool UpdateFlow::download_finished(std::uint64_t generation,
                                   const std::expected<void, Error> &result,
                                   std::optional<StatusLine> &line) {
  if (generation != generation_ || phase_ != Phase::downloading)
    return false;
  if (!result) {
    phase_ = Phase::failed;
    message_ = result.error().message;
    line = StatusLine{"Update download failed: " + message_, true};
    return false;
  }
  phase_ = Phase::installing;
  line = StatusLine{"Installing Selvor " + version_ + "…", false};
  return true;
}

std::optional<std::filesystem::path>
UpdateFlow::install_finished(std::uint64_t generation,
                             std::expected<std::filesystem::path, Error> result,
                             std::optional<StatusLine> &line) {
  if (generation != generation_ || phase_ != Phase::installing)
    return std::nullopt;
  if (!result) {
    phase_ = Phase::failed;
    message_ = result.error().message;
    line = StatusLine{"Update installation failed: " + message_, true};
    // Staging removes the earlier marker before it unpacks, so nothing is staged any more.
    staged_.reset();
    return std::nullopt;
  }
  phase_ = Phase::ready;
  message_.clear();
  // Later checks compare against this value, so it is set once staging has succeeded.
  if (auto v = parse_semantic_version(version_))
    staged_ = *v;
  line = StatusLine{"Selvor " + version_ + " is ready to use", false};
  return std::move(*result);
}

UpdateStatus UpdateFlow::shown() const {
  UpdateStatus s;
  s.version = version_;
  s.manual_check = user_initiated_;
  switch (phase_) {
  case Phase::idle:
  // A failed check looks idle here; its message reaches the user through the status line.
  case Phase::check_failed:
    s.state = UpdateState::idle;
    break;
  case Phase::checking:
    s.state = UpdateState::checking;
    break;
  case Phase::downloading:
    s.state = UpdateState::downloading;
    s.progress = progress_;
    break;
  case Phase::installing:
    s.state = UpdateState::installing;
    break;
  case Phase::ready:
    s.state = UpdateState::ready_to_restart;
    break;
  case Phase::failed:
    s.state = UpdateState::download_manually;
    s.error = message_;
    break;
  }
  return s;
}

} // namespace selvor::update
