#pragma once

#include "domain/records/session_tab.h"
#include "input/field_id.h"

#include <cstdint>
#include <optional>
#include <string>

namespace selvor::sidebar {

// One list of variable rows the environment panel can edit.
enum class EnvTargetKind : std::uint8_t {
  globals,
  workspace_environment,
  collection_variables,
  collection_environment,
  folder,
};

struct EnvTarget {
  EnvTargetKind kind = EnvTargetKind::globals;
  // The collection that holds a collection's or a folder's list; empty otherwise.
  std::string collection_id;
  // The environment's or the folder's id; empty for the globals and a collection's own list.
  std::string id;

  bool operator==(const EnvTarget &) const = default;
};

// What the panel's own target follows: the active tab and its request, that collection's
// selected environment and the workspace's.
struct EnvPanelContext {
  std::string tab_id;
  std::optional<std::string> collection_id;
  std::optional<std::string> saved_request_id;
  std::optional<std::string> collection_environment_id;
  std::optional<std::string> workspace_environment_id;

  bool operator==(const EnvPanelContext &) const = default;
};

// A list chosen in the panel or sent there (its pickers, a folder's "Variables…", "Add … to…"):
// shown while what it was chosen in is still the active one; after that the panel shows its
// own target again.
struct EnvPanelPick {
  // None for an id that named no list: the panel then shows nothing rather than another list.
  std::optional<EnvTarget> target;
  EnvPanelTab tab = EnvPanelTab::collection;
  EnvPanelContext chosen_in;
};

// A field of the panel, bound when it opened to its list and row: it reads and writes only
// there. The row is known by its place and by the text of its other cell, which does not change
// while this one is typed (a key cell checks the value, a value cell the key).
struct EnvFieldBinding {
  FieldId field;
  std::uint64_t focus_generation = 0;
  EnvTarget target;
  std::string row_mark;
};

// The status line's word on a choice ("Environment: Dev", "No environment") and the label
// the choice left: the word holds while the label does.
struct EnvChoiceReport {
  std::string message;
  std::string label;
};

struct EnvPanelState {
  std::optional<EnvPanelPick> pick;
  std::optional<EnvFieldBinding> bound;
  std::optional<EnvChoiceReport> reported_choice;
};

} // namespace selvor::sidebar
