#pragma once

#include "features/git/picker/picker_frame.h"
#include "gui/core/entity.h"
#include "input/text_input.h"

#include <optional>
#include <string>

namespace selvor::collection_git {
struct GitPanelState;
}

namespace selvor::ui::git_picker {

// The query field as the window hosts it, gathered by the caller.
struct PickerQueryInputs {
  // The field's model text, which its input follows.
  std::string model;
  std::optional<gui::Entity<input::TextInput>> input;
  bool focused = false;
};

// The line the query is typed in; on the Branches tab with the branch filter and its menu.
gui::AnyElement picker_query_bar(const collection_git::GitPanelState &git, bool stashes_tab,
                                 const PickerContext &cx, const PickerQueryInputs &query,
                                 gui::Window &window);

} // namespace selvor::ui::git_picker
