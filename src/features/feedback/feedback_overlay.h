#pragma once

#include "gui/element/div.h"
#include "gui/element/element_id.h"
#include "shell/root_frame.h"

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

// The modal feedback form over the window, or its sent page.
gui::AnyElement render_feedback_overlay(RootFrame &f, gui::Window &window);

} // namespace selvor::ui
