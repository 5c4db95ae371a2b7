#include "shell/status_texts.h"

#include "app/build_info.h"

#include <algorithm>
#include <cmath>

namespace selvor::layout {

int update_percentage(float progress) {
  float p = std::isfinite(progress) ? std::clamp(progress, 0.0f, 1.0f) : 0.0f;
  return static_cast<int>(std::lround(p * 100));
}

std::string git_badge_text(std::size_t count) {
  return count < 100 ? std::to_string(count) : "99+";
}

// The build's own version, not a fixed "v1.0": the status bar must name what is running.
std::string idle_status_text() { return "Selvor v" + std::string(version()); }

} // namespace selvor::layout
