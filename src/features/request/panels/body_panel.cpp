#include "features/request/panels/body_panel.h"

#include "app/selvor_app.h"
#include "app/services/text_input_services.h"
#include "app/text_input/app_text_input.h"
#include "components/button.h"
#include "components/search_bar.h"
#include "components/segmented_control.h"
#include "domain/body/request_body.h"
#include "features/request/panels/completion_popup.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/panels/kv_grid.h"
#include "features/request/rows/multipart_row.h"
#include "features/request/rows/option_rows.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "input/body_search.h"
#include "input/field_view.h"
#include "shell/field_text.h"
#include "shell/tabs.h"
#include "shell/view_update.h"

#include <fmt/format.h>

#include <utility>

namespace selvor::ui {
namespace {

const RequestState &body_shown_request(const SelvorApp &app) {
  const shell::RequestTab &tab = shell::active_request_tab(app.shell);
  static const RequestState defaults = default_request_state();
  return tab.id == app.shell.tabs.active_request_tab_id ? tab.request : defaults;
}

gui::AnyElement panel_note(std::string_view text, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .text_size(12)
      .text_color(c.text_placeholder)
      .child(gui::text(std::string(text)));
}

gui::AnyElement section_label(std::string_view text, const ShellColors &c) {
  return gui::div()
      .flex_none()
      .text_size(11)
      .font_weight(gui::FontWeight::semibold)
      .text_color(c.text_placeholder)
      .child(gui::text(std::string(text)));
}

std::string raw_note(RawFormat format) {
  switch (format) {
  case RawFormat::json:
    return "Sent as application/json unless a Content-Type header says otherwise.";
  case RawFormat::xml:
    return "Sent as application/xml unless a Content-Type header says otherwise.";
  case RawFormat::sparql:
    return "Sent as application/sparql-query unless a Content-Type header says otherwise.";
  default:
    return "Raw body - sent as-is. Add a Content-Type header to match.";
  }
}

gui::AnyElement summary_line(const RequestState &r, const ShellColors &c) {
  const std::string summary = panels::body_summary(r);
  return gui::div()
      .id("body-summary")
      .flex_row()
      .items_start()
      .gap(8)
      .w_full()
      .child(gui::div()
                 .pt(4)
                 .flex_none()
                 .text_size(12)
                 .text_color(c.text_placeholder)
                 .child(gui::text("Sends")))
      .child(gui::div()
                 .grow()
                 .min_w(0)
                 .font_family("JetBrains Mono")
                 .text_size(11.5f)
                 .text_color(summary == "nothing" ? c.text_placeholder : c.text_muted)
                 .child(gui::text(summary)));
}

gui::AnyElement format_button(const gui::WeakEntity<SelvorApp> &weak, const ShellColors &c) {
  return components::button("format-graphql-button", "Format", components::outlined_look(c))
      .h(28)
      .px(9)
      .text_size(12)
      .font_weight(gui::FontWeight::semibold)
      .on_mouse_down(gui::MouseButton::left,
                     row_press(weak, [](SelvorApp &a, auto &, gui::Window &) {
                       panels::format_graphql_variables(a);
                     }));
}

gui::Div mode_column(const char *id) {
  return gui::div().id(id).flex_col().gap(8).pb(8).grow().min_h(0).w_full().overflow_y_scroll();
}

gui::AnyElement editor(SelvorApp &app, gui::Context<SelvorApp> &cx, FieldKind kind,
                       const std::string &text, std::string_view placeholder,
                       const ShellColors &c) {
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(app, cx, field(kind), text, theme);
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Json;
  args.completions = caret_completions(app, cx.weak_self(), field(kind), c);
  return input::multiline_field(args, input::EditorMode::Plain, placeholder, deco).grow().min_h(0);
}

gui::AnyElement search_step_button(const gui::WeakEntity<SelvorApp> &weak, const char *id,
                                   const char *icon, bool backwards, bool live,
                                   const ShellColors &c) {
  auto button = gui::div()
                    .id(id)
                    .size(24)
                    .flex_none()
                    .flex_row()
                    .items_center()
                    .justify_center()
                    .rounded(5)
                    .child(gui::svg(icon).size(13).color(live ? c.text_muted : c.text_placeholder));
  if (!live)
    return button;
  const gui::Hsla hover = c.element_hover;
  return button.cursor_pointer()
      .hover([=](gui::Style &s) { s.background = gui::Fill::solid(hover); })
      .on_mouse_down(gui::MouseButton::left,
                     row_press(weak, [backwards](SelvorApp &a, auto &, gui::Window &) {
                       a.services.text_input->search_request_body(a, backwards);
                     }));
}

// The search bar over the raw body: the query, the steps and "i/n".
gui::AnyElement body_search_bar(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                const std::string &query, std::size_t count,
                                std::optional<std::size_t> current, const ShellColors &c) {
  const RowFields fields = row_fields(app, cx);
  const FieldId search = field(FieldKind::BodySearch);
  std::string counter = "0/0";
  gui::Hsla tone = query.empty() ? c.text_placeholder : c.error;
  if (count > 0) {
    counter = std::to_string(current ? std::min(*current, count - 1) + 1 : 1) + "/" +
              std::to_string(count);
    tone = c.text_muted;
  }
  auto weak = cx.weak_self();
  return components::search_bar_frame("body-search-bar", c)
      .child(row_field(&fields, search, query, "Search body...", {c.text}, c)
                 .w(260)
                 .h(28)
                 .px(8)
                 .flex_none()
                 .rounded(6)
                 .border(1)
                 .border_color(fields.focused == search ? c.border_focused : c.border)
                 .bg(c.background))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(2)
                 .pl(8)
                 .border(gui::layout::Edges{0, 0, 0, 1})
                 .border_color(c.border_variant)
                 .child(search_step_button(weak, "body-search-prev", "icons/arrow-up.svg", true,
                                           count > 0, c))
                 .child(search_step_button(weak, "body-search-next", "icons/arrow-down.svg", false,
                                           count > 0, c))
                 .child(gui::div()
                            .id("body-search-counter")
                            .min_w(40)
                            .ml(6)
                            .text_color(tone)
                            .child(gui::text(std::move(counter)))));
}

gui::AnyElement raw_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const RequestState &r,
                          const ShellColors &c) {
  auto deco_language =
      r.raw_format == RawFormat::json ? input::HighlightLanguage::Json : plain_language;
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(app, cx, field(FieldKind::Body), r.body, theme);
  args.completions = caret_completions(app, cx.weak_self(), field(FieldKind::Body), c);
  input::EditorDecorations deco;
  deco.language = deco_language;
  auto panel = gui::div().id("raw-body-panel").flex_col().grow().min_h(0).w_full();
  if (const AppTextInput *text = app_text_input(app); text && text->body_search_open) {
    const std::string query =
        shell::field_model_text(app, field(FieldKind::BodySearch)).value_or("");
    deco.matches = input::body_search_matches(r.body, query);
    if (!deco.matches.empty() && text->body_search_current)
      deco.current_match = std::min(*text->body_search_current, deco.matches.size() - 1);
    panel.child(body_search_bar(app, cx, query, deco.matches.size(), text->body_search_current, c));
  }
  return panel.child(gui::div().flex_col().mb(6).child(panel_note(raw_note(r.raw_format), c)))
      .child(
          input::multiline_field(args, input::EditorMode::Plain, "{\n  \"key\": \"value\"\n}", deco)
              .grow()
              .min_h(0));
}

gui::AnyElement form_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const RequestState &r,
                           const ShellColors &c) {
  auto weak = cx.weak_self();
  const shell::ViewUpdate update = shell::view_update_of(cx);
  const RowFields fields = row_fields(app, cx);
  auto p = mode_column("form-body-panel")
               .child(panel_note("Pairs are percent-encoded and sent as "
                                 "application/x-www-form-urlencoded.",
                                 c))
               .child(render_kv_section_header(app.derived_texts.table, "Fields",
                                               input::BulkTable::form_fields, c, update));
  if (app.derived_texts.table == input::BulkTable::form_fields)
    return p
        .child(render_bulk_edit_area(editor_host(app, cx, field(FieldKind::BulkEdit)),
                                     app.derived_texts.bulk_text, c, update))
        .child(summary_line(r, c));
  if (r.form_params.empty())
    p.child(render_panel_hint("No form fields yet.", c));
  for (std::size_t i = 0; i < r.form_params.size(); ++i)
    p.child(form_row(app, weak, i, r.form_params[i], c, &fields));
  return p
      .child(render_add_row_button("add-form-param-button", "Add field", panels::add_form_param, c,
                                   update))
      .child(summary_line(r, c));
}

gui::AnyElement multipart_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const RequestState &r,
                                const ShellColors &c) {
  auto weak = cx.weak_self();
  const RowFields fields = row_fields(app, cx);
  auto p = mode_column("multipart-body-panel")
               .child(panel_note("Each part is a text field or a file, sent as "
                                 "multipart/form-data. Files are read from disk when the "
                                 "request is sent.",
                                 c));
  if (r.multipart_params.empty())
    p.child(render_panel_hint("No parts yet.", c));
  for (std::size_t i = 0; i < r.multipart_params.size(); ++i)
    p.child(multipart_row(app, weak, i, r.multipart_params[i], c, &fields));
  return p
      .child(render_add_row_button("add-multipart-param-button", "Add part",
                                   panels::add_multipart_param, c, shell::view_update_of(cx)))
      .child(summary_line(r, c));
}

gui::AnyElement graphql_error(const Error &error, const ShellColors &c) {
  return gui::div()
      .id("graphql-error")
      .text_size(11.5f)
      .text_color(c.error)
      .child(gui::text(error.message));
}

gui::AnyElement graphql_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const RequestState &r,
                              const ShellColors &c) {
  auto json = graphql_body_json(r);
  return mode_column("graphql-body-panel")
      .child(panel_note("Sent as {\"query\": \u2026, \"variables\": \u2026} with Content-Type "
                        "application/json.",
                        c))
      .child(section_label("Query", c))
      .child(gui::div().h(200).flex_col().flex_none().child(
          editor(app, cx, FieldKind::GraphQlQuery, r.graphql.query,
                 "query Users($first: Int) {\n  users(first: $first) {\n    id\n  }\n}", c)))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .w_full()
                 .child(section_label("Variables", c))
                 .child(format_button(cx.weak_self(), c)))
      .child(gui::div().h(140).flex_col().flex_none().child(editor(
          app, cx, FieldKind::GraphQlVariables, r.graphql.variables, "{\n  \"first\": 10\n}", c)))
      .when(!json, [&](gui::Div &d) { d.child(graphql_error(json.error(), c)); })
      .child(summary_line(r, c));
}

gui::AnyElement choose_button(const gui::WeakEntity<SelvorApp> &weak, const ShellColors &c) {
  return components::button("binary-pick-file", "Choose\u2026", components::outlined_look(c))
      .h(32)
      .px(12)
      .text_size(11.5f)
      .on_mouse_down(gui::MouseButton::left,
                     row_press(weak, [](SelvorApp &a, gui::Context<SelvorApp> &cx, gui::Window &) {
                       rows::pick_binary_file(a, cx);
                     }));
}

gui::AnyElement binary_panel(SelvorApp &app, gui::Context<SelvorApp> &cx, const RequestState &r,
                             const ShellColors &c) {
  const RowFields fields = row_fields(app, cx);
  const bool focused = fields.focused == field(FieldKind::BinaryFilePath);
  return mode_column("binary-body-panel")
      .child(panel_note("The file's bytes are sent as the body, with no encoding. It is read "
                        "from disk when the request is sent.",
                        c))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .gap(6)
                 .w_full()
                 .child(boxed_field(row_field(&fields, field(FieldKind::BinaryFilePath),
                                              r.binary_file, "no file selected", {c.text}, c)
                                        .grow(),
                                    focused, c))
                 .child(choose_button(cx.weak_self(), c)))
      .child(summary_line(r, c));
}

} // namespace

gui::AnyElement render_body_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c) {
  const RequestState &r = body_shown_request(app);
  auto weak = cx.weak_self();
  auto options =
      components::segmented_frame(c).id("body-mode-selector").shrink().min_w(0).flex_wrap();
  for (std::size_t k = 0; k < body_mode_order.size(); ++k)
    options.child(body_mode_option(app, weak, k, c));
  // The root fills the Body column rather than following its content: the mode panels scroll
  // inside it and the raw editor grows into it, which a content-high root would leave cut off.
  auto root = gui::div()
                  .id("body-panel-content")
                  .flex_col()
                  .items_start()
                  .gap(8)
                  .pb(8)
                  .grow()
                  .min_h(0)
                  .w_full()
                  .child(gui::div()
                             .flex_row()
                             .items_center()
                             .gap(12)
                             .flex_none()
                             .max_w(gui::layout::Length::percent(100))
                             .child(std::move(options)));
  switch (r.body_mode) {
  case BodyMode::form_url_encoded:
    return root.child(form_panel(app, cx, r, c));
  case BodyMode::multipart_form:
    return root.child(multipart_panel(app, cx, r, c));
  case BodyMode::graph_ql:
    return root.child(graphql_panel(app, cx, r, c));
  case BodyMode::binary_file:
    return root.child(binary_panel(app, cx, r, c));
  default:
    return root.child(raw_panel(app, cx, r, c));
  }
}

} // namespace selvor::ui
