#include "features/request/rows/request_row_edits.h"

#include "app/selvor_app.h"
#include "app/services/collection_storage_services.h"
#include "domain/text/ascii.h"
#include "features/request/send/local_files_ask.h"
#include "gui/core/app.h"
#include "gui/platform/platform.h"
#include "shell/focus.h"
#include "shell/request_edits.h"
#include "shell/tabs.h"

#include <initializer_list>

namespace selvor::rows {
namespace {

RequestState *request_for_edit(SelvorApp &app) {
  auto *tab = shell::active_request_tab_mut(app.shell);
  return tab ? &tab->request : nullptr;
}

// Runs `edit` on the list's row `i` of the active request; false when there is none. Form and
// multipart row edits queue a save too, so that a removed or switched row outlives a crash.
template <class List, class F>
bool edit_row(SelvorApp &app, List RequestState::*list, std::size_t i, F edit) {
  auto *request = request_for_edit(app);
  if (!request)
    return false;
  auto &rows = request->*list;
  if (i >= rows.size())
    return false;
  edit(rows, i);
  app.shell.code_copied = false;
  app.services.storage->save_profile_tree(app);
  return true;
}

// Drops the focus when it is on one of the kinds at row `i` or later. The whole drop, pending
// edit texts included: they belong to a cell that is gone or now shows another row.
void drop_focus_from(SelvorApp &app, std::size_t i, std::initializer_list<FieldKind> kinds) {
  const auto &f = app.shell.focus.focused_field;
  for (auto k : kinds)
    if (f.kind == k && f.row >= i) {
      shell::drop_focus(app.shell);
      return;
    }
}

template <class Rows> void flip_enabled(Rows &rows, std::size_t i) {
  rows[i].enabled = !rows[i].enabled;
}
template <class Rows> void erase_at(Rows &rows, std::size_t i) {
  rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(i));
}

std::vector<PostResponseVar> &captures(RequestState &r) { return r.vars.post_response; }
std::vector<EnvVar> &pre_vars(RequestState &r) { return r.vars.pre_request; }

template <class F> bool edit_vars(SelvorApp &app, bool captures_list, std::size_t i, F edit) {
  auto *request = request_for_edit(app);
  if (!request)
    return false;
  bool done = false;
  auto run = [&](auto &rows) {
    if (i >= rows.size())
      return;
    edit(rows, i);
    done = true;
  };
  if (captures_list)
    run(captures(*request));
  else
    run(pre_vars(*request));
  if (!done)
    return false;
  app.shell.code_copied = false;
  app.services.storage->save_profile_tree(app);
  return true;
}

} // namespace

void dismiss_menus(SelvorApp &app) { shell::dismiss_overlays(app.shell); }

void choose_method(SelvorApp &app, const std::string &method) {
  shell::set_request_method(app.shell, method);
  // The closed menu's rows are no longer drawn, so no leave would clear the row under the pointer.
  app.rows.hovered_option.reset();
}

void toggle_capture_enabled(SelvorApp &app, std::size_t i) {
  edit_vars(app, true, i, [](auto &rows, std::size_t r) { flip_enabled(rows, r); });
}

void remove_capture(SelvorApp &app, std::size_t i) {
  if (edit_vars(app, true, i, [](auto &rows, std::size_t r) { erase_at(rows, r); }))
    drop_focus_from(app, i, {FieldKind::EnvCaptureName, FieldKind::EnvCaptureExpression});
}

void toggle_request_var_enabled(SelvorApp &app, std::size_t i) {
  edit_vars(app, false, i, [](auto &rows, std::size_t r) { flip_enabled(rows, r); });
}

void toggle_request_var_secret(SelvorApp &app, std::size_t i) {
  edit_vars(app, false, i, [](auto &rows, std::size_t r) {
    if constexpr (requires { rows[r].secret; })
      rows[r].secret = !rows[r].secret;
  });
}

void remove_request_var(SelvorApp &app, std::size_t i) {
  if (edit_vars(app, false, i, [](auto &rows, std::size_t r) { erase_at(rows, r); }))
    drop_focus_from(app, i, {FieldKind::RequestVarKey, FieldKind::RequestVarValue});
}

void remove_form_param(SelvorApp &app, std::size_t i) {
  if (edit_row(app, &RequestState::form_params, i,
               [](auto &rows, std::size_t r) { erase_at(rows, r); }))
    shell::drop_focus(app.shell);
}

void toggle_form_param_enabled(SelvorApp &app, std::size_t i) {
  edit_row(app, &RequestState::form_params, i,
           [](auto &rows, std::size_t r) { flip_enabled(rows, r); });
}

void toggle_multipart_enabled(SelvorApp &app, std::size_t i) {
  edit_row(app, &RequestState::multipart_params, i,
           [](auto &rows, std::size_t r) { flip_enabled(rows, r); });
}

void set_multipart_kind(SelvorApp &app, std::size_t i, MultipartKind kind) {
  auto *request = request_for_edit(app);
  if (!request || i >= request->multipart_params.size() ||
      request->multipart_params[i].kind == kind)
    return;
  edit_row(app, &RequestState::multipart_params, i, [kind](auto &rows, std::size_t r) {
    rows[r].kind = kind;
    rows[r].value.clear();
  });
}

void remove_multipart_param(SelvorApp &app, std::size_t i) {
  if (edit_row(app, &RequestState::multipart_params, i,
               [](auto &rows, std::size_t r) { erase_at(rows, r); }))
    shell::drop_focus(app.shell);
}

// Both assertion edits save: nothing else saves before the window closes, so the change would be
// lost.
void toggle_assertion_enabled(SelvorApp &app, std::size_t i) {
  auto *request = request_for_edit(app);
  if (!request || i >= request->runtime.assertions.size())
    return;
  request->runtime.assertions[i].disabled = !request->runtime.assertions[i].disabled;
  app.shell.code_copied = false;
  app.services.storage->save_profile_tree(app);
}

void remove_assertion_row(SelvorApp &app, std::size_t i) {
  auto *request = request_for_edit(app);
  if (!request || i >= request->runtime.assertions.size())
    return;
  erase_at(request->runtime.assertions, i);
  app.shell.code_copied = false;
  app.services.storage->save_profile_tree(app);
  // The rows below move up: their fields would name other assertions.
  drop_focus_from(app, i,
                  {FieldKind::AssertExpression, FieldKind::AssertOperator, FieldKind::AssertValue,
                   FieldKind::AssertDescription});
}

namespace {

gui::Task<void> multipart_file_pick_task(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                         std::size_t i,
                                         gui::Task<std::optional<std::vector<std::string>>> asked) {
  auto answer = co_await asked;
  if (!answer || answer->empty())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    send::note_picked_local_file(app, answer->front());
    apply_multipart_file(app, tab_id, i, answer->front());
    cx.notify();
  });
}

gui::Task<void> binary_file_pick_task(gui::WeakEntity<SelvorApp> weak, std::string tab_id,
                                      gui::Task<std::optional<std::vector<std::string>>> asked) {
  auto answer = co_await asked;
  if (!answer || answer->empty())
    co_return;
  (void)weak.update([&](SelvorApp &app, gui::Context<SelvorApp> &cx) {
    send::note_picked_local_file(app, answer->front());
    apply_binary_file(app, tab_id, answer->front());
    cx.notify();
  });
}

std::string file_name_of(const std::string &path) {
  auto slash = path.find_last_of("/\\");
  return std::string(trim_ascii(slash == std::string::npos ? path : path.substr(slash + 1)));
}

} // namespace

void pick_binary_file(SelvorApp &app, gui::Context<SelvorApp> &cx) {
  shell::dismiss_overlays(app.shell);
  if (app.shell.tabs.request_tabs.empty())
    shell::new_request_tab(app.shell);
  auto *tab = shell::active_request_tab_mut(app.shell);
  if (!tab)
    return;
  auto asked = cx.app().platform().prompt_for_paths(gui::PathPromptOptions{});
  binary_file_pick_task(cx.weak_self(), tab->id, std::move(asked)).detach();
}

// The file goes to the request it was chosen for: the user may switch tabs while the dialog is
// open, and the tab active when it closes never asked for a body file. It is saved like every
// row edit, so that the choice outlives a crash.
void apply_binary_file(SelvorApp &app, const std::string &tab_id, const std::string &path) {
  for (auto &tab : app.shell.tabs.request_tabs) {
    if (tab.id != tab_id)
      continue;
    tab.request.binary_file = path;
    app.shell.code_copied = false;
    set_status(app, "Body set to " + file_name_of(path));
    // Saved at once: no typing follows the choice to save it later.
    app.services.storage->save_profile_tree(app);
    return;
  }
  set_status(app, "The request of that tab was closed: " + file_name_of(path) + " was not set",
             true);
}

void pick_multipart_file(SelvorApp &app, gui::Context<SelvorApp> &cx, std::size_t i) {
  auto *tab = shell::active_request_tab_mut(app.shell);
  if (!tab || i >= tab->request.multipart_params.size() ||
      tab->request.multipart_params[i].kind != MultipartKind::file)
    return;
  auto asked = cx.app().platform().prompt_for_paths(gui::PathPromptOptions{});
  multipart_file_pick_task(cx.weak_self(), tab->id, i, std::move(asked)).detach();
}

// The answer goes to the tab and row of the press, not to whatever tab is active when it
// comes: another request's row of the same index would get a file the user never chose for it.
void apply_multipart_file(SelvorApp &app, const std::string &tab_id, std::size_t i,
                          const std::string &path) {
  const std::string name = file_name_of(path);
  for (auto &tab : app.shell.tabs.request_tabs) {
    if (tab.id != tab_id)
      continue;
    auto &rows = tab.request.multipart_params;
    // Saved at once, as the body's file is: no typing follows the choice to save it later. A
    // row or tab that went meanwhile is said as such, not as "Attached".
    if (i < rows.size() && rows[i].kind == MultipartKind::file) {
      rows[i].value = path;
      app.shell.code_copied = false;
      set_status(app, "Attached " + name);
      app.services.storage->save_profile_tree(app);
      return;
    }
    // Not "Attached …": that would report a file as attached that went nowhere.
    set_status(app, "The file row was removed or changed meanwhile: " + name + " was not attached",
               true);
    return;
  }
  set_status(app, "The request of that tab was closed: " + name + " was not attached", true);
}

} // namespace selvor::rows
