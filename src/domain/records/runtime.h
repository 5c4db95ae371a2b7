#pragma once

#include "domain/records/enum_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {

enum class ScriptKind : std::uint8_t { before_request, after_response, tests };
SELVOR_ENUM_TEXTS(ScriptKind, "before-request", "after-response", "tests");

enum class ScriptSyntax : std::uint8_t { scrivel, postman, bruno };
SELVOR_ENUM_TEXTS(ScriptSyntax, "scrivel", "postman", "bruno");

struct RuntimeScript {
  ScriptKind kind = ScriptKind::before_request;
  // Exactly as typed, never trimmed.
  std::string code;
  ScriptSyntax syntax = ScriptSyntax::scrivel;

  bool operator==(const RuntimeScript &) const = default;
};

// A declarative check of the response; `comparison` names the operator ("eq", ...) as free text.
struct RuntimeAssertion {
  std::string expression;
  std::string comparison;
  // None and the empty text are different values.
  std::optional<std::string> value;
  std::string description;
  bool disabled = false;

  bool operator==(const RuntimeAssertion &) const = default;
};

struct RequestRuntime {
  std::vector<RuntimeScript> scripts;
  std::vector<RuntimeAssertion> assertions;
  std::vector<std::string> skip_inherited;

  bool empty() const { return scripts.empty() && assertions.empty() && skip_inherited.empty(); }
  bool operator==(const RequestRuntime &) const = default;
};

} // namespace selvor
