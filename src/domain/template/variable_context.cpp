/*
 * Looks variable names up through the layers of a context. Each layer comes down to one list of
 * rows, in which `select_variable_row` picks the winner; the two public lookups differ in which
 * layers they ask and in what order. None means that no row was found, while an empty value is an
 * answer and ends the search. Results are pointers and views into the rows passed in, so they hold
 * only while those rows are unchanged.
 */
#include "domain/template/variable_context.h"

#include "domain/text/blank.h"

namespace selvor {

namespace {

// When several environments share a name, the first in the list is used.
const Environment *named_environment(const std::vector<Environment> &environments,
                                     std::string_view name) {
  for (const auto &environment : environments) {
    if (iequals_ascii(environment.name, name))
      return &environment;
  }
  return nullptr;
}

std::optional<std::string_view> in_rows(const std::vector<EnvVar> &rows, std::string_view name) {
  const EnvVar *row = select_variable_row(rows, name);
  if (row == nullptr)
    return std::nullopt;
  return std::string_view(row->value);
}

// No selection and an id that matches no environment both give none, so the caller goes on to its
// next layer.
std::optional<std::string_view> in_selected(const std::vector<Environment> &environments,
                                            const std::optional<std::string> &id,
                                            std::string_view name) {
  const Environment *environment = selected_environment(environments, id);
  if (environment == nullptr)
    return std::nullopt;
  return lookup_in_environment(*environment, name);
}

} // namespace

const EnvVar *select_variable_row(const std::vector<EnvVar> &rows, std::string_view name) {
  const EnvVar *first = nullptr;
  for (const auto &row : rows) {
    // Rows with an empty key are skipped, so an empty name finds nothing.
    if (!row.enabled || row.key.empty() || row.key != name)
      continue;
    // From here on `first` is a row that is not local, so the next local match replaces it:
    // `host`=a followed by a local `host`=b gives b. If `first` is itself local, later rows cannot
    // win.
    if (first == nullptr) {
      first = &row;
      if (row.local)
        return first;
    } else if (row.local) {
      return &row;
    }
  }
  return first;
}

const Environment *selected_environment(const std::vector<Environment> &environments,
                                        const std::optional<std::string> &id) {
  if (!id)
    return nullptr;
  for (const auto &environment : environments) {
    if (environment.id == *id)
      return &environment;
  }
  return nullptr;
}

std::optional<std::string_view> lookup_in_environment(const Environment &environment,
                                                      std::string_view name) {
  return in_rows(environment.variables, name);
}

std::optional<std::string_view> lookup_variable(const VariableContext &context,
                                                std::string_view name) {
  if (auto v = in_rows(context.request_variables, name))
    return v;
  if (auto v = in_rows(context.folder_variables, name))
    return v;
  if (auto v = in_selected(context.collection_environments, context.selected_collection_environment,
                           name)) {
    return v;
  }
  if (auto v =
          in_selected(context.global_environments, context.selected_global_environment, name)) {
    return v;
  }
  if (auto v = in_rows(context.collection_variables, name))
    return v;
  return lookup_in_environment(context.globals, name);
}

std::optional<std::string_view> lookup_dotted_variable(const VariableContext &context,
                                                       std::string_view name) {
  if (const auto dot = name.find('.'); dot != std::string_view::npos) {
    const std::string_view prefix = name.substr(0, dot);
    // Collection environments come first, so one of them hides a global environment of the same
    // name, even if it lacks the variable.
    const Environment *environment = named_environment(context.collection_environments, prefix);
    if (environment == nullptr)
      environment = named_environment(context.global_environments, prefix);
    // Splits at the first dot only: "Staging.api.url" reads `api.url` in Staging. A miss there is
    // final and does not fall through to the selected environments.
    if (environment != nullptr)
      return lookup_in_environment(*environment, name.substr(dot + 1));
  }
  if (auto v = in_selected(context.collection_environments, context.selected_collection_environment,
                           name)) {
    return v;
  }
  return in_selected(context.global_environments, context.selected_global_environment, name);
}

} // namespace selvor
