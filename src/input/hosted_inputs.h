#pragma once

#include "gui/core/entity.h"
#include "gui/core/subscription.h"
#include "gui/geometry/color.h"
#include "gui/window/focus_handle.h"
#include "input/field_id.h"
#include "input/text_input.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

namespace selvor::input {

// The fields that have a TextInput of their own, keyed by the field and by the owner whose
// data it edits: the request tab for request fields, the shared-script scope for scope
// scripts, nothing for the rest. Two tabs therefore never share an input, and each keeps its
// text and undo history while its owner lives.
struct HostedKey {
  std::string owner;
  FieldId field;
  friend bool operator==(const HostedKey &a, const HostedKey &b) {
    return a.owner == b.owner && a.field == b.field;
  }
};

struct HostedKeyHash {
  size_t operator()(const HostedKey &k) const {
    return std::hash<std::string>{}(k.owner) * 31 + FieldIdHash{}(k.field);
  }
};

// Who owns the fields now: the active request tab and the selected script scope.
struct FieldOwners {
  std::string active_tab_id;         // "request-tab-3"; empty without a tab
  std::string script_scope = "None"; // the printed form of the selected scope
};

std::string owner_key(const FieldId &field, const FieldOwners &owners);

// What the owner remembers of one hosted field between frames.
struct HostedInput {
  gui::Entity<TextInput> input;
  // The text last synchronised between the input and the owner's model.
  std::string synced_text;
  bool focused = false;
  // The theme's colours last given to the input: a theme change gives it the new ones.
  InputColors theme_colors;
  // The owner's subscription to the input's events.
  gui::Subscription events;
};

class HostedInputs {
public:
  std::optional<gui::Entity<TextInput>> find(const FieldId &field, const FieldOwners &owners) const;
  // The key of the input whose focus handle has `focus`, in the map's order.
  std::optional<HostedKey> field_for_focus(gui::FocusId focus) const;
  // Drops the inputs of an owner that is gone (a closed tab).
  void drop_owner(const std::string &owner);
  HostedInput *entry(const HostedKey &key);
  // Stores `entry` under `key`, releasing the input and subscription stored there before.
  HostedInput &put(HostedKey key, HostedInput entry);
  // Drops every entry for which `drop` is true.
  void drop_if(const std::function<bool(const HostedKey &, const HostedInput &)> &drop);
  void for_each(const std::function<void(const HostedKey &, HostedInput &)> &fn);
  size_t size() const { return map_.size(); }

private:
  std::unordered_map<HostedKey, HostedInput, HostedKeyHash> map_;
};

// The theme's four colours of a field as red, green, blue and alpha (0 to 1).
struct Rgba {
  float r = 0, g = 0, b = 0, a = 1;
};
struct ThemeFieldColors {
  Rgba text, accent, placeholder, selection;
};
// The colours of the theme at `index`, or the built-in ones when there is no such theme.
InputColors text_input_colors(std::span<const ThemeFieldColors> themes, size_t index);

} // namespace selvor::input
