#pragma once

#include "app/services/text_input_services.h"
#include "app/text_input/field_pointer.h"
#include "domain/template/variable_context.h"
#include "input/hosted_inputs.h"
#include "input/script_completions.h"
#include "input/template_completions.h"
#include "shell/focus_state.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace selvor {

struct SelvorApp;

// Text input as the window uses it: the hosted fields of every owner, the completion popups
// and the body search. The focused field's own input holds the window's keyboard focus; the
// root's model edits only the fields that have none.
class AppTextInput final : public TextInputServices {
public:
  input::HostedInputs hosted;
  input::TemplateCompletions templates;
  input::ScriptCompletions scripts;
  bool body_search_open = false;
  std::optional<size_t> body_search_current;
  // The text fields of the last frame in the order they were drawn: Tab's order.
  std::vector<FieldId> tab_order;

  // One undo step of the root's own editing: the field's text before it.
  struct ModelSnapshot {
    FieldId field;
    // The tab of a request field: the step is dropped once that tab is closed.
    std::optional<std::string> tab_id;
    std::string text;
    shell::InputSelection selection;
  };
  std::vector<ModelSnapshot> model_undo, model_redo;
  // Typing (or deleting) on in one field joins the step before it.
  std::optional<std::tuple<std::optional<std::string>, FieldId, bool>> model_coalesce;
  FieldPointerState pointer;
  // False while a caret move with no edit refreshes the lists: a script list opens only on
  // typing, so a caret a press puts inside a word offers nothing a Tab would write over it.
  bool script_list_opens = true;

  bool open_input_gallery_if_requested(gui::App &app) override;
  void edit(SelvorApp &app, FieldEdit edit, std::string_view text = {}) override;
  std::optional<std::string> selected_text(const SelvorApp &app) override;
  void paste_clipboard(SelvorApp &app, gui::App &cx) override;
  bool focused_field_self_handled(const SelvorApp &app) override;
  void focus_body_search(SelvorApp &app) override;
  void search_request_body(SelvorApp &app, bool backwards) override;
  void refresh_template_completions(SelvorApp &app) override;
  void refresh_completions_after_caret_move(SelvorApp &app) override;
  bool completion_open(const SelvorApp &app, int popup) override;
  void move_completion(SelvorApp &app, int popup, int delta) override;
  void accept_completion(SelvorApp &app, int popup) override;
  // Tells the focused input which of its keys a shown popup takes.
  void mark_completion_keys(SelvorApp &app);
  void close_completion(SelvorApp &app, int popup) override;
  bool blur_focused_input(SelvorApp &app) override;
  std::optional<std::string> text_input_for_field(const SelvorApp &app, std::uint64_t kind,
                                                  std::uint64_t row) override;

  std::optional<gui::Entity<input::TextInput>> focused_input(const SelvorApp &app) const;
  // The page of template completions the popup shows, with the values they stand for.
  std::vector<input::TemplateCompletionRow> template_rows(const SelvorApp &app);
  // Every row of the open script popup; Postman and Bruno calls that do not translate are
  // marked unavailable.
  std::vector<input::ScriptCompletionRow> script_rows(const SelvorApp &app) const;
};

input::FieldOwners field_owners(const SelvorApp &app);
// The variables the active tab's placeholders resolve against: its collection with the
// selected environment, and the workspace environments.
VariableContext template_variable_context(const SelvorApp &app);
// The app's text input service, when it is this one.
AppTextInput *app_text_input(SelvorApp &app);

} // namespace selvor
