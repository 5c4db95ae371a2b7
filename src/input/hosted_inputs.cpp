/*
 * Stores the inputs in one unordered map under owner and field, and derives an input's colours
 * from a theme. find goes through owner_key, so the same field leads to another input once the
 * active tab or script scope changes, while the remaining lookups and removals work on complete
 * keys or on the whole map.
 */
#include "input/hosted_inputs.h"
#include "input/field_kinds.h"

#include <algorithm>

namespace selvor::input {

// With tab "request-tab-3" active, a request-scoped field gives "request-tab-3"; a field of
// neither sort gives an empty owner and so has one entry whatever tab is active.
std::string owner_key(const FieldId &field, const FieldOwners &owners) {
  if (field_kind_row(field.kind).request_scoped)
    return owners.active_tab_id;
  if (field.kind == FieldKind::ScopeScript)
    return owners.script_scope;
  return {};
}

std::optional<gui::Entity<TextInput>> HostedInputs::find(const FieldId &field,
                                                         const FieldOwners &owners) const {
  auto it = map_.find(HostedKey{owner_key(field, owners), field});
  if (it == map_.end())
    return std::nullopt;
  return it->second.input;
}

std::optional<HostedKey> HostedInputs::field_for_focus(gui::FocusId focus) const {
  for (auto &[key, entry] : map_)
    if (entry.input && entry.input.read().focus_handle.id() == focus)
      return key;
  return std::nullopt;
}

void HostedInputs::drop_owner(const std::string &owner) {
  std::erase_if(map_, [&](const auto &entry) { return entry.first.owner == owner; });
}

// The pointer survives later insertions, but not the removal of its entry.
HostedInput *HostedInputs::entry(const HostedKey &key) {
  auto it = map_.find(key);
  return it == map_.end() ? nullptr : &it->second;
}

// try_emplace leaves an existing entry in place, so the assignment below serves both a new key and
// a replacement.
HostedInput &HostedInputs::put(HostedKey key, HostedInput entry) {
  auto [it, inserted] = map_.try_emplace(std::move(key));
  it->second = std::move(entry);
  return it->second;
}

void HostedInputs::drop_if(
    const std::function<bool(const HostedKey &, const HostedInput &)> &drop) {
  std::erase_if(map_, [&](const auto &e) { return drop(e.first, e.second); });
}

// fn may change an entry, but must not add or remove any while the loop runs.
void HostedInputs::for_each(const std::function<void(const HostedKey &, HostedInput &)> &fn) {
  for (auto &[key, entry] : map_)
    fn(key, entry);
}

InputColors text_input_colors(std::span<const ThemeFieldColors> themes, size_t index) {
  ThemeFieldColors t;
  if (index < themes.size()) {
    t = themes[index];
  } else {
    // Channels are 8-bit values over 255: 0.3019608 is 77 / 255. The selection is the accent at
    // alpha 46 / 255.
    t.text = {0.3019608f, 0.3137255f, 0.4117647f, 1};
    t.accent = {0.5294118f, 0.21568628f, 0.92941177f, 1};
    t.placeholder = {0.4862745f, 0.49803922f, 0.57254905f, 1};
    t.selection = {0.5294118f, 0.21568628f, 0.92941177f, 0.18039216f};
  }
  InputColors c;
  auto hsla = [](const Rgba &v) { return gui::Hsla::from_rgba(v.r, v.g, v.b, v.a); };
  c.text = hsla(t.text);
  c.caret = hsla(t.accent);
  c.placeholder = hsla(t.placeholder);
  c.selection = hsla(t.selection);
  return c;
}

} // namespace selvor::input
