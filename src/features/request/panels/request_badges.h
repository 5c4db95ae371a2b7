#pragma once

#include "domain/records/request.h"

#include <array>
#include <cstddef>

namespace selvor::panels {

inline constexpr std::size_t request_panel_count = 8;

// The count badge of each request panel tab, in tab order; the Body tab never counts.
std::array<std::size_t, request_panel_count> request_panel_counts(const RequestState &request,
                                                                  std::size_t cookie_count);

// Scripts that are not blank plus assertion rows that are not disabled.
std::size_t count_active_checks(const RequestState &request);

// How many request settings differ from the defaults (a blank proxy is none).
std::size_t changed_settings_count(const RequestSettings &settings);

} // namespace selvor::panels
