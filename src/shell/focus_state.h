#pragma once

#include "input/field_id.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace selvor::shell {

struct InputSelection {
  bool has_selection = false;
  std::size_t anchor = 0;
  std::size_t cursor = 0;
  friend bool operator==(const InputSelection &, const InputSelection &) = default;
};

// Which text field has the keyboard focus. The window focus itself stays on the root.
struct FocusState {
  FieldId focused_field = FieldId::none();
  InputSelection focused_input_selection;
  std::size_t focused_input_cursor = 0;
  // The focused field's unfinished edit.
  std::array<std::optional<std::string>, 3> pending_edit_texts;
  std::set<std::uint64_t> collapsed_response_folds;
  std::uint64_t response_fold_generation = 0;
  // Counted on every focus change; the text editor resets its per-focus values on it.
  std::uint64_t focus_generation = 0;
  // A request field was typed into since the last save; saved when the focus leaves it.
  bool unsaved_edit = false;
  // The control a pop-up menu was opened from by the keyboard (its stop's key): closing the menu
  // puts the keyboard back on it.
  std::uint64_t menu_opener = 0;
  // The control the keyboard goes to once the next frame is drawn (its element's id), when its
  // ring is up and on nothing: the row a rename ended on, the Rerun of a run that ended.
  std::string keyboard_to;
  // The field a page or picker took the keys from, given them back as it closes.
  FieldId return_field = FieldId::none();
};

} // namespace selvor::shell
