#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::sidebar {

// One entry of the environment switcher: clear the selection, a name, or create one.
struct EnvSwitchEntry {
  enum class Kind : std::uint8_t { none, name, create } kind = Kind::none;
  std::string name;
  bool operator==(const EnvSwitchEntry &) const = default;
};

// The active collection's environment names, then the workspace's, each name once.
std::vector<std::string> environment_names(const SelvorApp &app);
std::vector<EnvSwitchEntry> environment_switch_entries(const SelvorApp &app);

// Opens the switcher on the active environment's entry with an empty query.
void open_environment_switcher(SelvorApp &app);
void move_environment_highlight(SelvorApp &app, int delta);
void confirm_environment_switch(SelvorApp &app);
// `choice` is none for "No Environment", an entry of kind create, or a name.
void apply_environment_choice(SelvorApp &app, const EnvSwitchEntry &choice);
// Keeps the highlight inside the entry list; called before the switcher is drawn.
void clamp_environment_highlight(SelvorApp &app);

} // namespace selvor::sidebar
