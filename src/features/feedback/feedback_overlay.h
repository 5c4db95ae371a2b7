#pragma once

#include "features/feedback/feedback_state.h"
#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "input/field_id.h"
#include "input/text_input.h"
#include "shell/root_frame.h"

#include <cstdint>
#include <optional>

#include <string>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The colours of the form, from the theme in use.
struct FeedbackColors {
  ShellColors shell;
  gui::Hsla accent, accent_text, accent_selection, shadow;
};

// A button of the form; a press runs `action` on the app and redraws.
gui::Div feedback_button(gui::ElementId id, std::string label, bool primary,
                         const FeedbackColors &c, ShellUpdate update, void (*action)(SelvorApp &));

// What the form shows of the rest of the app, filled by its caller.
struct FeedbackInputs {
  FieldId focused;
  // The form's first invalid field (0 title, 1 description, 2 e-mail, 3 none), marked once a
  // submit has shown the errors.
  std::uint8_t first_invalid = 3;
  // The fields' hosted inputs; none where fields are not hosted.
  std::optional<gui::Entity<input::TextInput>> title_input, message_input, email_input;
};

// The modal feedback form over the window, or its sent page.
gui::AnyElement render_feedback_form(const feedback::FeedbackState &state, const FeedbackInputs &in,
                                     const FeedbackColors &c, const ShellUpdate &update);

// The same, its inputs gathered from the app that the frame's shell state points at.
gui::AnyElement render_feedback_overlay(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
