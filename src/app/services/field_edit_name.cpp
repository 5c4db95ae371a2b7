/*
 * Maps an editing operation to a fixed text name by using the enum's value as an index into a
 * constant table.
 */
#include "app/services/text_input_services.h"

#include <array>

namespace selvor {

// The returned view points at a string literal, so it stays valid after the call and the caller
// has nothing to free.
std::string_view field_edit_name(FieldEdit edit) {
  // Entries must stand in the declaration order of FieldEdit, since position is the only link
  // between the two: select_all is value 16 and finds the seventeenth entry. move_up (4) and
  // move_down (5) share one name, so a name can't always be turned back into its operation. A new
  // enumerator needs an entry at the same position and a larger array size.
  static constexpr std::array<std::string_view, 23> names{"move_left",
                                                          "move_right",
                                                          "move_word_left",
                                                          "move_word_right",
                                                          "move_vertically",
                                                          "move_vertically",
                                                          "move_to_start",
                                                          "move_to_end",
                                                          "select_left",
                                                          "select_right",
                                                          "select_word_left",
                                                          "select_word_right",
                                                          "select_up",
                                                          "select_down",
                                                          "select_to_start",
                                                          "select_to_end",
                                                          "select_all",
                                                          "delete_back",
                                                          "delete_word_back",
                                                          "delete_forward",
                                                          "insert_text",
                                                          "undo",
                                                          "redo"};
  // The index is not checked, so `edit` must be a declared enumerator.
  return names[static_cast<size_t>(edit)];
}

} // namespace selvor
