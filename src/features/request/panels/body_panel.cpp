/*
 * Draws the Body tab for one request: a row of mode options on top and, below it, the panel that
 * matches the request's body mode. Nothing is stored here; body_panel reads the request and the
 * gathered inputs, builds a fresh element tree and returns it. Edits travel the other way, through
 * press handlers that row_press wraps around the view update and that call the edit functions in
 * panels and rows. The form, multipart, GraphQL and binary panels share a scrolling column and end
 * with a summary of what will be sent, while the raw panel gives its height to the editor and can
 * show a search bar.
 */
#include "features/request/panels/body_panel.h"

#include "components/button.h"
#include "components/icon_button.h"
#include "components/search_bar.h"
#include "components/segmented_control.h"
#include "domain/body/request_body.h"
#include "features/request/panels/kv_edits.h"
#include "features/request/rows/multipart_row.h"
#include "features/request/rows/request_row_edits.h"
#include "features/request/rows/row_press.h"
#include "gui/element/div.h"
#include "gui/element/media.h"
#include "gui/element/text.h"
#include "input/body_search.h"
#include "input/field_view.h"

#include <fmt/format.h>

#include <algorithm>
#include <utility>

namespace selvor::ui {
namespace {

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

// The wording depends on the format alone; the request's headers are not looked at, which is why
// each sentence is phrased conditionally.
std::string raw_note(RawFormat format) {
  switch (format) {
  case RawFormat::json:
    return "Sent as application/json unless a Content-Type header says otherwise.";
  case RawFormat::xml:
    return "Sent as application/xml unless a Content-Type header says otherwise.";
  case RawFormat::sparql:
    return "Sent as application/sparql-query unless a Content-Type header says otherwise.";
  // Formats without a case of their own land here, so a new format that implies a content type
  // needs its own case or the panel will tell the user the body goes out as-is.
  default:
    return "Raw body - sent as-is. Add a Content-Type header to match.";
  }
}

// The text comes from panels::body_summary, so the panels that end with this line describe the
// body through one function instead of each wording it themselves.
gui::AnyElement summary_line(const RequestState &r, const ShellColors &c) {
  // The exact word "nothing" is compared below to pick the dimmer placeholder colour. If
  // body_summary changes that word, an empty body is drawn in the same tone as a real one.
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

// The handler captures nothing and works on the app it is handed at press time, so it formats the
// variables as they are then, not as they were when the button was drawn.
gui::AnyElement format_button(const shell::ViewUpdate &update, const ShellColors &c) {
  return components::button("format-graphql-button", "Format", components::outlined_look(c))
      .h(28)
      .px(9)
      .text_size(12)
      .font_weight(gui::FontWeight::semibold)
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [](SelvorApp &a, auto &, gui::Window &) {
                       panels::format_graphql_variables(a);
                     }));
}

// The zero minimum height lets the column become shorter than its content, which is what makes the
// vertical scroll take effect; without it a long list of rows would push the column past the tab.
// The id is passed in so that each mode has a differently named column.
gui::Div mode_column(const char *id) {
  return gui::div().id(id).flex_col().gap(8).pb(8).grow().min_h(0).w_full().overflow_y_scroll();
}

// Serves both GraphQL editors, so the query is coloured by the JSON rules just like the variables.
// The result grows to fill its parent, so the caller has to put it in a box of definite height.
gui::AnyElement editor(const BodyEditor &host, const shell::ViewUpdate &update, FieldKind kind,
                       const std::string &text, std::string_view placeholder,
                       const ShellColors &c) {
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(field(kind), host.host, text, theme, update);
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Json;
  deco.scope = host.host.scope.get();
  args.completions = host.completions;
  return input::multiline_field(args, input::EditorMode::Plain, placeholder, deco).grow().min_h(0);
}

// `live` means there is at least one match. It picks the tint, is passed on to the icon button and
// decides whether a press handler is attached at all.
gui::AnyElement search_step_button(const shell::ViewUpdate &update, const char *id,
                                   const char *icon, bool backwards, bool live,
                                   const ShellColors &c) {
  // The icon's tint says whether there is a match to step to; the box does not fade.
  auto button = components::icon_button(
      id, gui::svg(icon).size(13).color(live ? c.text_muted : c.text_placeholder),
      components::IconButtonStates{.hover = c.element_hover, .fades = false}, {24, 13, 5}, live);
  // Without matches the button goes out with no handler, so a press never reaches
  // step_body_search.
  if (!live)
    return button;
  // The direction is captured by value because the handler runs after this function has returned
  // and its parameters are gone.
  return std::move(button).on_mouse_down(
      gui::MouseButton::left, row_press(update, [backwards](SelvorApp &a, auto &, gui::Window &) {
        panels::step_body_search(a, backwards);
      }));
}

// The search bar over the raw body: the query, the steps and "i/n".
gui::AnyElement body_search_bar(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                                std::size_t count, const ShellColors &c) {
  const RowFields &fields = in.fields;
  const std::string &query = in.search_query;
  const std::optional<std::size_t> current = in.search_current;
  const FieldId search = field(FieldKind::BodySearch);
  // These starting values cover the case of no matches: "0/0" in the quiet tone while the query is
  // empty, and in the error colour once something typed is not found.
  std::string counter = "0/0";
  gui::Hsla tone = query.empty() ? c.text_placeholder : c.error;
  // The check also protects `count - 1` below, which would wrap around to a huge number for a
  // count of zero.
  if (count > 0) {
    // The stored index is zero-based and may be stale after the body or the query changed, so it
    // is clamped before being shown. With 3 matches, index 1 gives "2/3" and a leftover index 7
    // becomes min(7, 2) + 1, shown as "3/3". With no index yet the counter reads "1/3".
    counter = std::to_string(current ? std::min(*current, count - 1) + 1 : 1) + "/" +
              std::to_string(count);
    tone = c.text_muted;
  }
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
                 .child(search_step_button(update, "body-search-prev", "icons/arrow-up.svg", true,
                                           count > 0, c))
                 .child(search_step_button(update, "body-search-next", "icons/arrow-down.svg",
                                           false, count > 0, c))
                 .child(gui::div()
                            .id("body-search-counter")
                            .min_w(40)
                            .ml(6)
                            .text_color(tone)
                            .child(gui::text(std::move(counter)))));
}

// Does not use the scrolling column of the other modes: the editor is the part that grows, and the
// search bar and the note keep their place above it. It also has no summary line.
gui::AnyElement raw_panel(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                          const ShellColors &c) {
  const RequestState &r = *in.request;
  const input::FieldTheme theme = editor_theme(c);
  auto args = editor_args(field(FieldKind::Body), in.body.host, r.body, theme, update);
  args.completions = in.body.completions;
  // Every raw format is coloured by the JSON rules: its strings, numbers and placeholders.
  input::EditorDecorations deco;
  deco.language = input::HighlightLanguage::Json;
  deco.scope = in.body.host.scope.get();
  auto panel = gui::div().id("raw-body-panel").flex_col().grow().min_h(0).w_full();
  // Matches are searched for on each draw while the bar is open, so they follow edits to the body
  // at once. With the bar closed the decorations carry no matches and nothing is highlighted.
  if (in.search_open) {
    deco.matches = input::body_search_matches(r.body, in.search_query);
    // Same clamp as in the counter, so a stale index marks the last match instead of pointing past
    // the end. The emptiness test must come first, since size() - 1 wraps around on an empty list.
    if (!deco.matches.empty() && in.search_current)
      deco.current_match = std::min(*in.search_current, deco.matches.size() - 1);
    // Added before the note and the editor because children are laid out in the order they are
    // added; this puts the bar at the top.
    panel.child(body_search_bar(in, update, deco.matches.size(), c));
  }
  return panel.child(gui::div().flex_col().mb(6).child(panel_note(raw_note(r.raw_format), c)))
      .child(
          input::multiline_field(args, input::EditorMode::Plain, "{\n  \"key\": \"value\"\n}", deco)
              .grow()
              .min_h(0));
}

// Has two layouts: the fields as one block of editable text, or as a table of rows with an add
// button. The section header and the summary line appear in both.
gui::AnyElement form_panel(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                           const ShellColors &c) {
  const RequestState &r = *in.request;
  auto p = mode_column("form-body-panel")
               .child(panel_note("Pairs are percent-encoded and sent as "
                                 "application/x-www-form-urlencoded.",
                                 c))
               .child(render_kv_section_header(in.bulk_table, "Fields",
                                               input::BulkTable::form_fields, c, update));
  // Only the form fields table counts here; when another table is being edited as text, this panel
  // still shows its rows.
  if (in.bulk_table == input::BulkTable::form_fields)
    return p.child(render_bulk_edit_area(in.bulk_editor, in.bulk_text, c, update))
        .child(summary_line(r, c));
  if (r.form_params.empty())
    p.child(render_panel_hint("No form fields yet.", c));
  // Column names for assistive technology, listed in order. Note goes between Value and Delete
  // only while notes are shown, so the list has four or five names; a change to the cells of a row
  // should be mirrored here.
  std::vector<std::string> columns{"Enabled", "Key", "Value"};
  if (in.rows.show_notes)
    columns.emplace_back("Note");
  columns.emplace_back("Delete");
  auto rows = gui::div()
                  .accessible({.role = gui::AccessRole::table,
                               .name = "Form fields",
                               .columns = std::move(columns)})
                  .flex_col()
                  .gap(8);
  // A row is identified by its index in form_params, so the loop has to pass the position in the
  // full list, even if rows were ever skipped.
  for (std::size_t i = 0; i < r.form_params.size(); ++i)
    rows.child(form_row(in.rows, update, i, r.form_params[i], c, &in.fields));
  // The table is attached only when it has rows, so an empty list shows just the hint and does not
  // announce an empty table.
  if (!r.form_params.empty())
    p.child(std::move(rows));
  return p
      .child(render_add_row_button("add-form-param-button", "Add field", panels::add_form_param, c,
                                   update))
      .child(summary_line(r, c));
}

// Follows the form panel's row layout but has no bulk text mode, so there is no section header and
// no early return.
gui::AnyElement multipart_panel(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                                const ShellColors &c) {
  const RequestState &r = *in.request;
  auto p = mode_column("multipart-body-panel")
               .child(panel_note("Each part is a text field or a file, sent as "
                                 "multipart/form-data. Files are read from disk when the "
                                 "request is sent.",
                                 c));
  if (r.multipart_params.empty())
    p.child(render_panel_hint("No parts yet.", c));
  auto rows =
      gui::div().accessible({.role = gui::AccessRole::table, .name = "Parts"}).flex_col().gap(8);
  for (std::size_t i = 0; i < r.multipart_params.size(); ++i)
    rows.child(multipart_row(in.rows, update, i, r.multipart_params[i], c, &in.fields));
  if (!r.multipart_params.empty())
    p.child(std::move(rows));
  return p
      .child(render_add_row_button("add-multipart-param-button", "Add part",
                                   panels::add_multipart_param, c, update))
      .child(summary_line(r, c));
}

gui::AnyElement graphql_error(const Error &error, const ShellColors &c) {
  return gui::div()
      .id("graphql-error")
      .text_size(11.5f)
      .text_color(c.error)
      .child(gui::text(error.message));
}

// Both editors sit in boxes of fixed height, 200 and 140, because the column around them scrolls
// and they would otherwise have no definite height to grow into.
gui::AnyElement graphql_panel(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                              const ShellColors &c) {
  const RequestState &r = *in.request;
  // Built on each draw only to learn whether it can be built; the resulting text is not used here.
  // On failure its error is shown under the variables, so the message appears and disappears as
  // the user types.
  auto json = graphql_body_json(r);
  return mode_column("graphql-body-panel")
      .child(panel_note("Sent as {\"query\": \u2026, \"variables\": \u2026} with Content-Type "
                        "application/json.",
                        c))
      .child(section_label("Query", c))
      .child(gui::div().h(200).flex_col().flex_none().child(
          editor(in.query, update, FieldKind::GraphQlQuery, r.graphql.query,
                 "query Users($first: Int) {\n  users(first: $first) {\n    id\n  }\n}", c)))
      .child(gui::div()
                 .flex_row()
                 .items_center()
                 .justify_between()
                 .w_full()
                 .child(section_label("Variables", c))
                 .child(format_button(update, c)))
      .child(gui::div().h(140).flex_col().flex_none().child(
          editor(in.variables, update, FieldKind::GraphQlVariables, r.graphql.variables,
                 "{\n  \"first\": 10\n}", c)))
      .when(!json, [&](gui::Div &d) { d.child(graphql_error(json.error(), c)); })
      .child(summary_line(r, c));
}

// Unlike the other buttons here, this handler passes the context on, because pick_binary_file
// takes it along with the app.
gui::AnyElement choose_button(const shell::ViewUpdate &update, const ShellColors &c) {
  return components::button("binary-pick-file", "Choose\u2026", components::outlined_look(c))
      .h(32)
      .px(12)
      .text_size(11.5f)
      .on_mouse_down(gui::MouseButton::left,
                     row_press(update, [](SelvorApp &a, gui::Context<SelvorApp> &cx,
                                          gui::Window &) { rows::pick_binary_file(a, cx); }));
}

// Shows the path only; the file is not opened while drawing, so a path that no longer exists looks
// the same as a valid one here.
gui::AnyElement binary_panel(const BodyPanelInputs &in, const shell::ViewUpdate &update,
                             const ShellColors &c) {
  const RequestState &r = *in.request;
  const RowFields &fields = in.fields;
  // Worked out here because the frame around the field is drawn by boxed_field, which is told
  // about the focus separately from the field inside it.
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
                 .child(choose_button(update, c)))
      .child(summary_line(r, c));
}

} // namespace

// in.request must be set: it is dereferenced without a check here and again in each mode's panel.
gui::AnyElement body_panel(const rows::RowsState &rows, const BodyPanelInputs &in,
                           const ShellColors &c, const shell::ViewUpdate &update) {
  const RequestState &r = *in.request;
  auto options =
      components::segmented_frame(c).id("body-mode-selector").shrink().min_w(0).flex_wrap();
  // The options follow body_mode_order, and each gets its position in that list instead of the
  // mode itself. Reordering the list therefore reorders the selector with no change here.
  for (std::size_t k = 0; k < body_mode_order.size(); ++k)
    options.child(body_mode_option(rows, in.mode, update, k, c));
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
  // The panel is chosen by the request's own body_mode, while in.mode feeds only the selector
  // above. The caller has to keep the two in step, or the marked option and the panel below it
  // will disagree.
  switch (r.body_mode) {
  case BodyMode::form_url_encoded:
    return root.child(form_panel(in, update, c));
  case BodyMode::multipart_form:
    return root.child(multipart_panel(in, update, c));
  case BodyMode::graph_ql:
    return root.child(graphql_panel(in, update, c));
  case BodyMode::binary_file:
    return root.child(binary_panel(in, update, c));
  // Modes not listed above get the raw editor, so a new mode without a case shows up as raw text.
  default:
    return root.child(raw_panel(in, update, c));
  }
}

} // namespace selvor::ui
