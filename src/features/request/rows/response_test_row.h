#pragma once

#include "domain/records/stored_response.h"
#include "gui/element/element.h"
#include "shell/shell_colors.h"

#include <cstddef>

namespace selvor::ui {

// The badge of a result: "SKIP" for a skipped one, else "PASS" or "FAIL".
std::string_view test_result_badge(const TestResult &result);

// One test result of the Tests tab: badge, the entries it was reached through, the name and
// the failure message.
gui::AnyElement response_test_row(std::size_t index, const TestResult &result,
                                  const ShellColors &c);

} // namespace selvor::ui
