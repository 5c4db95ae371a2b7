#pragma once

#include "input/field_id.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::panels {

// A press landed on a placeholder naming a variable nothing defines: the popup under the
// field offers places to add it.
struct VariableSuggestionState {
  std::string name;
  FieldId field = FieldId::none();
  // The placeholder did not name an environment itself: environments that define the name
  // are offered for activation first.
  bool unqualified = true;
  bool operator==(const VariableSuggestionState &) const = default;
};

enum class SuggestionKind : std::uint8_t {
  globals = 0,
  collection = 1,
  environment = 2,
  defining_environment = 3, // already holds the name
  new_environment = 4,
};

struct VariableSuggestion {
  SuggestionKind kind = SuggestionKind::globals;
  std::optional<std::string> id;
  std::string label;
  bool operator==(const VariableSuggestion &) const = default;
};

// Where `name` can be found or added: with `unqualified`, the other environments that
// define it; then the globals, the active collection and its environments, the workspace
// environments and a new environment.
std::vector<VariableSuggestion>
variable_suggestion_targets(const SelvorApp &app, std::string_view name, bool unqualified);

// Adds the variable to the target (unless it is there), opens the environment editor on it and
// focuses the row's value; an environment is also made the selected one of its tier ("Activated
// {name}"). Closes the popup.
void apply_variable_suggestion(SelvorApp &app, const VariableSuggestion &target,
                               const std::string &name);

} // namespace selvor::panels
