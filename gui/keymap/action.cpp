/*
 * Maps action names to constant type records and builds action values from them. The registry
 * stores pointers rather than copies, because actions compare their types by address, so a
 * registered record must outlive its use there. Lookup is a linear scan, which add() also uses to
 * skip a name it already has.
 */
#include "gui/keymap/action.h"

#include "gui/text/ascii.h"

#include <algorithm>
#include <cstdint>

namespace gui {
namespace {

std::expected<Action, Error> build_unbind(std::optional<std::string_view> argument) {
  // A missing argument, one that yields no string and an empty name share one error. The name is
  // not looked up, so an unregistered one still builds.
  auto name = argument ? json_string_value(*argument) : std::nullopt;
  if (!name || name->empty())
    return std::unexpected(std::string("gui::Unbind needs the name of the action to unbind"));
  return Action(Unbind, std::move(*name));
}

} // namespace

const ActionType NoAction{"gui::NoAction"};
const ActionType Unbind{"gui::Unbind", &build_unbind};

ActionRegistry::ActionRegistry() {
  add(NoAction);
  add(Unbind);
}

void ActionRegistry::add(std::span<const ActionType> types) {
  for (const ActionType &type : types)
    if (!find(type.name))
      types_.push_back(&type);
}

const ActionType *ActionRegistry::find(std::string_view name) const {
  auto it = std::find_if(types_.begin(), types_.end(),
                         [&](const ActionType *t) { return t->name == name; });
  return it == types_.end() ? nullptr : *it;
}

std::expected<Action, Error> ActionRegistry::build(std::string_view name,
                                                   std::optional<std::string_view> argument) const {
  const ActionType *type = find(name);
  if (!type)
    return std::unexpected("Unknown action '" + std::string(name) + "'");
  if (!type->build)
    return Action(*type);
  return type->build(argument);
}

std::vector<std::string_view> ActionRegistry::names() const {
  std::vector<std::string_view> out;
  out.reserve(types_.size());
  for (const ActionType *t : types_)
    out.push_back(t->name);
  return out;
}

ActionRegistry &action_registry() {
  // Constructed on the first call, and only once even if threads make that call together.
  static ActionRegistry registry;
  return registry;
}

} // namespace gui
