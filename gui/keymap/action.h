#pragma once

#include "gui/core/error.h"

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gui {

class Action;

// Builds an action of a type from the argument a keymap entry gives (JSON text), or fails
// with a message. Null means the type's actions carry no data and ignore any argument.
using ActionBuild = std::expected<Action, Error> (*)(std::optional<std::string_view> argument);

// One registered kind of action, named "namespace::Name". Records are constant data that
// live for the whole run (static tables); an action type's identity is its address.
struct ActionType {
  std::string_view name;
  ActionBuild build = nullptr;
};

// An action value: its type and, for the few types that take one, its argument text.
// Two actions are equal when they are of the same type.
class Action {
public:
  explicit Action(const ActionType &type, std::string argument = {})
      : type_(&type), argument_(std::move(argument)) {}

  const ActionType &type() const { return *type_; }
  std::string_view name() const { return type_->name; }
  const std::string &argument() const { return argument_; }
  bool is(const ActionType &type) const { return type_ == &type; }

  friend bool operator==(const Action &a, const Action &b) { return a.type_ == b.type_; }

private:
  const ActionType *type_;
  std::string argument_;
};

// The framework's own actions. NoAction disables earlier bindings of its keystrokes and does
// nothing; Unbind removes earlier bindings of its keystrokes to the action it names, which it
// takes as a JSON string argument: ["gui::Unbind", "app::Save"].
extern const ActionType NoAction;
extern const ActionType Unbind;

// Action types by name. Register before the application starts; afterwards only read.
class ActionRegistry {
public:
  ActionRegistry();

  // Adds each type; a name registered already keeps its first type.
  void add(std::span<const ActionType> types);
  void add(const ActionType &type) { add(std::span<const ActionType>(&type, 1)); }

  const ActionType *find(std::string_view name) const;

  // Builds an action from its name and the argument's JSON text. An unknown name gives
  // "Unknown action '<name>'"; a failed build gives the type's message.
  std::expected<Action, Error> build(std::string_view name,
                                     std::optional<std::string_view> argument = {}) const;

  // Every registered name, in registration order.
  std::vector<std::string_view> names() const;

private:
  std::vector<const ActionType *> types_;
};

// The process's registry, holding NoAction and Unbind from the start.
ActionRegistry &action_registry();

} // namespace gui
