/*
 * Reads and writes a sidebar field's text, which can live in the shell's map and in a hosted
 * input: reads try the input service first, writes go to the map and then to the input when one is
 * found.
 */
#include "features/sidebar/sidebar_field_text.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"

namespace selvor::sidebar {

std::string field_text(const SelvorApp &app, FieldKind kind) {
  if (app.services.text_input)
    if (auto text =
            app.services.text_input->text_input_for_field(app, static_cast<std::uint64_t>(kind), 0))
      return *text;
  auto it = app.shell.field_texts.find(kind);
  return it == app.shell.field_texts.end() ? std::string() : it->second;
}

void set_field_text(SelvorApp &app, FieldKind kind, const std::string &text) {
  app.shell.field_texts[kind] = text;
  auto *inputs = app_text_input(app);
  if (!inputs)
    return;
  if (auto in = inputs->hosted.find(field(kind), field_owners(app)))
    (void)in->update([&](input::TextInput &t, input::TextInput::Cx &cx) {
      // An input already holding this text is not set again.
      if (t.text != text)
        t.set_text(text, cx);
    });
}

} // namespace selvor::sidebar
