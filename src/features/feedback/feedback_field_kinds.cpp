// The feedback form's fields.
#include "app/selvor_app.h"
#include "app/services/updates_crash_services.h"
#include "shell/field_kinds.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace selvor::shell {
namespace {

using K = FieldKind;

const char *submit_feedback(SelvorApp &app, EnterKey) {
  app.services.updates_crash->submit_feedback(app);
  return "submit_feedback";
}

// The form is a modal: Tab walks its own fields round, never the window's behind it.
constexpr K form[] = {K::FeedbackTitle, K::FeedbackMessage, K::FeedbackEmail};

FieldId next_in_form(const SelvorApp &, FieldId here, bool backwards) {
  const auto at = std::find(std::begin(form), std::end(form), here.kind);
  const auto i = static_cast<std::size_t>(at - std::begin(form));
  return field(form[(i + (backwards ? 2 : 1)) % 3]);
}

FieldKindRow form_field(K kind, std::string_view placeholder) {
  FieldKindRow r;
  r.kind = kind;
  r.placeholder = placeholder;
  r.next_field = next_in_form;
  r.kept_in_step = true;
  return r;
}

std::array<FieldKindRow, 3> make_rows() {
  FieldKindRow title = form_field(K::FeedbackTitle, "Short summary");
  title.enter = submit_feedback;
  FieldKindRow message = form_field(K::FeedbackMessage, "Describe the issue…");
  message.mode = input::InputMode::full;
  // Tab walks on to the next field, as the one-line fields do.
  message.passes_tab = true;
  FieldKindRow email = form_field(K::FeedbackEmail, "you@example.com");
  email.enter = submit_feedback;
  return {title, message, email};
}

const std::array<FieldKindRow, 3> rows = make_rows();

} // namespace

std::span<const FieldKindRow> feedback_field_kinds() { return rows; }

} // namespace selvor::shell
