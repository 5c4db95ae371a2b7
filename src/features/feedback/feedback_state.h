#pragma once

#include "gui/element/scroll_handle.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace selvor::feedback {

// The feedback form. Whether it is shown is the shell's `overlays.feedback_open`; the three
// texts are the shell's texts of FeedbackTitle, FeedbackMessage and FeedbackEmail.
struct FeedbackState {
  // Set by every submit; while set, the form marks its first invalid field.
  bool show_errors = false;
  bool sending = false;
  // The message of the last failed submission.
  std::optional<std::string> error;
  // While present the overlay shows the sent page.
  std::optional<std::string> sent_reference;
  // In attach order, no path twice.
  std::vector<std::filesystem::path> screenshots;
  gui::ScrollHandle form_scroll;
};

} // namespace selvor::feedback
