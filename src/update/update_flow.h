#pragma once

#include "app/services/update_status.h"
#include "base/error.h"
#include "domain/update/release_feed.h"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>

namespace selvor::update {

// The window's status text and its error mark, as the flow sets them.
struct StatusLine {
  std::string text;
  bool error = false;
};

// The automatic update's states and the texts each step shows, without the executors: the
// caller runs the check, the download and the staging and hands their results back with the
// generation they started under. Late results of a superseded check change nothing.
class UpdateFlow {
public:
  enum class Phase { idle, checking, downloading, installing, ready, failed, check_failed };

  // A check, unless a check, download or staging runs; its generation.
  std::optional<std::uint64_t> begin_check(bool user_initiated, std::optional<StatusLine> &line);

  // The update to download, when the check found one to fetch.
  std::optional<AvailableUpdate>
  check_finished(std::uint64_t generation,
                 std::expected<std::optional<AvailableUpdate>, Error> result,
                 std::optional<StatusLine> &line);

  // The counter's value (millionths; the largest value: not known); false ends the polling.
  bool download_progress(std::uint64_t generation, std::uint64_t counter);

  // True when the staging should start.
  bool download_finished(std::uint64_t generation, const std::expected<void, Error> &result,
                         std::optional<StatusLine> &line);

  // The helper to start at restart, once the update is ready.
  std::optional<std::filesystem::path>
  install_finished(std::uint64_t generation, std::expected<std::filesystem::path, Error> result,
                   std::optional<StatusLine> &line);

  Phase phase() const { return phase_; }
  const std::string &version() const { return version_; }
  const std::string &message() const { return message_; }
  std::uint64_t generation() const { return generation_; }
  // As the status bar shows it.
  UpdateStatus shown() const;

private:
  void back_to_previous();

  Phase phase_ = Phase::idle;
  Phase previous_ = Phase::idle;
  std::string previous_version_, previous_message_;
  std::string version_;
  std::string message_;
  std::optional<float> progress_;
  std::uint64_t generation_ = 0;
  bool user_initiated_ = false;
  // The version staged and waiting for a restart, if any.
  std::optional<SemanticVersion> staged_;
};

} // namespace selvor::update
