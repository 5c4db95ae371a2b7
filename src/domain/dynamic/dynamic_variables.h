#pragma once

#include "domain/dynamic/captured_time.h"
#include "domain/dynamic/random_source.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace selvor {

struct DynamicVariable {
  std::string_view name; // with its leading "$"
  std::string_view description;
};

// The 120 dynamic variables in catalogue order.
std::span<const DynamicVariable> dynamic_variable_catalogue();
bool is_dynamic_variable(std::string_view name);

// A fresh value for a catalogue name; absent for another name or when a draw fails.
std::optional<std::string> dynamic_variable_value(std::string_view name, const CapturedTime &now,
                                                  const RandomFill &random);

// "2025-03-07T14:05:09.123Z": UTC, milliseconds, the letter Z.
std::string iso_timestamp_ms(std::chrono::sys_time<std::chrono::nanoseconds> instant);

} // namespace selvor
