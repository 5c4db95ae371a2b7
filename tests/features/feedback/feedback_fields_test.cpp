// The feedback form's field frame and label: the border by error and focus, the hints.
#include "features/feedback/feedback_fields.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

TEST(FeedbackFields, ErrorWinsOverFocusAndHintsByProblem) {
  const ShellColors &c = default_shell_colors();
  const FieldId email = field(FieldKind::FeedbackEmail), title = field(FieldKind::FeedbackTitle);
  struct Case {
    FieldId focused;
    bool error;
    gui::Hsla border;
  };
  // The frame drawn is the email's in all five cases. An error gives the error colour with or
  // without focus; without one, focus on the title or on nothing leaves the plain border.
  for (const Case &k : {Case{email, true, c.error}, Case{title, true, c.error},
                        Case{email, false, c.border_focused}, Case{title, false, c.border_variant},
                        Case{FieldId::none(), false, c.border_variant}})
    EXPECT_EQ(feedback_frame_border(email, k.focused, k.error, c), k.border);

  // The number is the problem's index, as the form counts its fields: 0 title, 1 message, 2 email.
  // 3 has no hint.
  EXPECT_EQ(feedback_hint_text(0), "Give the report a title.");
  EXPECT_EQ(feedback_hint_text(1), "Describe what happened.");
  EXPECT_EQ(feedback_hint_text(2),
            "That doesn't look like an email address. Leave it empty to send without one.");
  EXPECT_EQ(feedback_hint_text(3), std::nullopt);
}

} // namespace
} // namespace selvor::ui
