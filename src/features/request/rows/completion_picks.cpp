/*
 * Turns a press on a popup row into the steps the text input service offers: move the selection by
 * a distance, then accept it. The second argument, 0 for templates and 1 for scripts, must be the
 * same in both calls.
 */
#include "features/request/rows/completion_picks.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"

namespace selvor::rows {

void select_template_suggestion(SelvorApp &app, std::size_t index) {
  auto *text = app_text_input(app);
  if (!text || !text->templates.state())
    return;
  // Signed, since the row may lie above the selection: from 5 to 2 is -3.
  auto delta =
      static_cast<long long>(index) - static_cast<long long>(text->templates.state()->selected);
  if (delta != 0)
    app.services.text_input->move_completion(app, 0, static_cast<int>(delta));
  app.services.text_input->accept_completion(app, 0);
}

void pick_script_completion(SelvorApp &app, std::size_t position) {
  auto *text = app_text_input(app);
  if (!text || !text->scripts.state())
    return;
  auto delta =
      static_cast<long long>(position) - static_cast<long long>(text->scripts.state()->selected);
  if (delta != 0)
    app.services.text_input->move_completion(app, 1, static_cast<int>(delta));
  app.services.text_input->accept_completion(app, 1);
}

} // namespace selvor::rows
