/*
 * Changes the body mode and raw format of the active request and keeps the menu, hover, search and
 * focus state in step with them. The Raw option combines both: its press may switch the mode first
 * and then open the format menu. The hover index edited here is shared by the option menus, so it
 * is cleared when a choice is made.
 */
#include "features/request/rows/body_edits.h"

#include "app/selvor_app.h"
#include "app/text_input/app_text_input.h"
#include "features/request/panels/code_languages.h"
#include "features/request/panels/generated_code.h"
#include "shell/focus.h"
#include "shell/tabs.h"

#include <fmt/format.h>

namespace selvor::rows {

std::string_view body_mode_label(BodyMode mode) {
  switch (mode) {
  case BodyMode::raw:
    return "Raw";
  case BodyMode::form_url_encoded:
    return "Form URL Encoded";
  case BodyMode::multipart_form:
    return "Multipart Form";
  case BodyMode::graph_ql:
    return "GraphQL";
  case BodyMode::binary_file:
    return "Binary File";
  }
  return "Raw";
}

std::string_view raw_format_label(RawFormat format) {
  switch (format) {
  case RawFormat::text:
    return "Text";
  case RawFormat::json:
    return "JSON";
  case RawFormat::xml:
    return "XML";
  case RawFormat::sparql:
    return "SPARQL";
  }
  return "Text";
}

void set_body_mode(SelvorApp &app, BodyMode mode) {
  auto *tab = shell::active_request_tab_mut(app.shell);
  // Choosing the mode already set returns here, before the menu, search or focus is touched.
  if (!tab || tab->request.body_mode == mode)
    return;
  tab->request.body_mode = mode;
  app.shell.menus.body_mode_menu_open = false;
  // A hover left behind would light the row with the same number in the next menu that opens.
  app.rows.hovered_option.reset();
  if (auto *text = app_text_input(app)) {
    text->body_search_open = false;
    text->body_search_current.reset();
  }
  shell::drop_focus(app.shell);
  app.shell.code_copied = false;
  set_status(app, fmt::format("Body mode: {}", body_mode_label(mode)));
}

void set_raw_format(SelvorApp &app, RawFormat format) {
  // Closed before the checks below, so picking the format already in use still closes the menu.
  app.shell.menus.body_mode_menu_open = false;
  app.rows.hovered_option.reset();
  auto *tab = shell::active_request_tab_mut(app.shell);
  if (!tab || tab->request.raw_format == format)
    return;
  tab->request.raw_format = format;
  app.shell.code_copied = false;
  set_status(app, fmt::format("Body format: {}", raw_format_label(format)));
}

void press_raw_option(SelvorApp &app) {
  const auto &request = shell::active_request_tab(app.shell).request;
  if (request.body_mode == BodyMode::raw && shell::active_request_tab_mut(app.shell)) {
    shell::toggle_body_mode_menu(app.shell);
    return;
  }
  set_body_mode(app, BodyMode::raw);
  // Still another mode means the change did not take, so there is no format to offer.
  if (shell::active_request_tab(app.shell).request.body_mode != BodyMode::raw)
    return;
  // This has to follow `set_body_mode`, which closes the menu on a change of mode.
  if (!app.shell.menus.body_mode_menu_open)
    shell::toggle_body_mode_menu(app.shell);
  app.rows.hovered_option.reset();
}

void hover_option(SelvorApp &app, std::size_t row, bool entered) {
  // Moving from row 2 to row 3 may report enter 3 before leave 2; the late leave finds 3 stored
  // and keeps it.
  if (entered)
    app.rows.hovered_option = row;
  else if (app.rows.hovered_option == row)
    app.rows.hovered_option.reset();
}

void set_code_language(SelvorApp &app, std::size_t language) {
  app.rows.hovered_option.reset();
  layout::select_code_language(app, language);
}

} // namespace selvor::rows
