#pragma once

#include <cstddef>
#include <string>

namespace selvor::layout {

// A download's share as whole percent, the fraction clamped to 0..1.
int update_percentage(float progress);

// The git button's badge: the count below 100, else "99+".
std::string git_badge_text(std::size_t count);

// The status bar's text while nothing is being reported: the product and its version.
std::string idle_status_text();

} // namespace selvor::layout
