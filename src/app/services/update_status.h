#pragma once

#include <optional>
#include <string>

namespace selvor {

enum class UpdateState : unsigned char {
  idle,
  checking,
  downloading,
  installing,
  ready_to_restart,
  download_manually,
};

// The automatic update as the status bar shows it.
struct UpdateStatus {
  UpdateState state = UpdateState::idle;
  std::string version;
  // The downloaded share, when known.
  std::optional<float> progress;
  // Why the automatic update failed (download_manually).
  std::string error;
  // The check was started by the user; only then is checking shown.
  bool manual_check = false;
};

} // namespace selvor
