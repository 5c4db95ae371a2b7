#pragma once

#include "domain/dynamic/captured_time.h"
#include "domain/records/request.h"
#include "domain/template/variable_context.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {

// One "{{...}}" of a text, as byte offsets: start at the first "{", end past the last "}".
struct TemplateSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  bool resolves = false;

  bool operator==(const TemplateSpan &) const = default;
};

enum class PlaceholderKind : std::uint8_t {
  Date,
  Now,
  EnvironmentQualified,
  Variable,
  Dynamic,
  Invalid
};

struct ParsedPlaceholder {
  PlaceholderKind kind = PlaceholderKind::Invalid;
  std::string name;
  std::int64_t day_offset = 0;
  bool utc = false;
  // Everything after the first colon, verbatim: a format or a default value.
  std::optional<std::string> suffix;
};

struct DateForm {
  std::string_view inserted;
  std::string_view description;
};
// The date forms the placeholder completion offers, in order.
std::span<const DateForm> date_form_catalogue();

std::vector<TemplateSpan> find_template_spans(std::string_view text);
ParsedPlaceholder parse_placeholder(std::string_view inner);
std::vector<TemplateSpan> classify_template_spans(std::string_view text,
                                                  const VariableContext &context);

// The value of one placeholder's inner text; none leaves it as written.
std::optional<std::string> expand_placeholder(std::string_view inner, const CapturedTime &now,
                                              const VariableContext &context);
// Every placeholder replaced by its value in one pass; inserted values are not scanned again.
std::string expand_template(std::string_view text, const CapturedTime &now,
                            const VariableContext &context);
RequestState expand_request_templates(const RequestState &request, const CapturedTime &now,
                                      const VariableContext &context);

// Expands the enabled values of the folder rows against the layers below them (the request
// and folder rows left out), then those of the request rows against the rest, the new folder
// rows included: a request variable "{{host}}/api" takes the folder's host.
void expand_request_layers(VariableContext &context, const CapturedTime &now);

struct UnresolvedVariable {
  std::string name;
  bool unqualified = false;

  bool operator==(const UnresolvedVariable &) const = default;
};
std::optional<UnresolvedVariable> unresolved_placeholder_variable(std::string_view inner,
                                                                  const VariableContext &context);

// Literal yyyy-mm-dd dates within 366 days of today become "{{today}}", "{{3daysago}}", ...
std::string relativize_literal_dates(std::string_view text, const CapturedTime &now);

// A date placeholder's value: the captured time (local or UTC), moved by whole days,
// formatted by the suffix. None when the day offset leaves the calendar.
std::optional<std::string> format_placeholder_date(const CapturedTime &now, bool utc,
                                                   std::optional<std::int64_t> day_offset,
                                                   const std::optional<std::string> &suffix);

} // namespace selvor
