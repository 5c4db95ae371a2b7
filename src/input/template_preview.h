#pragma once

#include "domain/dynamic/captured_time.h"
#include "domain/template/variable_context.h"

#include <string>
#include <string_view>

namespace selvor::input {

// What a field shows while it is not focused: every date and current-time placeholder that
// expands is written "{{name:value}}"; all else stays as typed.
std::string template_date_preview(std::string_view text, const CapturedTime &now,
                                  const VariableContext &context);

} // namespace selvor::input
