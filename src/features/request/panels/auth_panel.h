#pragma once

#include "domain/records/auth.h"
#include "features/request/rows/auth_edits.h"
#include "features/request/rows/row_cells.h"
#include "features/request/rows/rows_state.h"
#include "features/request/send/send_state.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"
#include "shell/view_update.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// What the Auth tab shows besides its request's auth, gathered by the caller.
struct AuthPanelInputs {
  // The shown request's auth; it outlives the frame's drawing.
  const AuthState *auth = nullptr;
  // The scheme the menu marks: the active tab's.
  AuthKind menu_kind = AuthKind::none;
  bool menu_open = false;
  // The secret fields whose text is shown.
  std::vector<FieldId> revealed;
  // The OAuth 2.0 run of the active tab, if one is going.
  std::optional<send::OAuth2RunPhase> oauth2_phase;
  std::int64_t now_seconds = 0;
  RowFields fields;
};
// The Auth tab drawn from its inputs: the scheme selector and switches, the scheme's fields
// and what it sends.
gui::AnyElement auth_panel(const rows::RowsState &rows, const AuthPanelInputs &in,
                           const ShellColors &c, const shell::ViewUpdate &update);

// The Auth tab of the window's active request.
gui::AnyElement render_auth_panel(SelvorApp &app, gui::Context<SelvorApp> &cx,
                                  const ShellColors &c);

// The "Sends" preview of the auth settings; secrets masked unless their field is revealed.
std::string auth_sends_preview(const AuthState &auth, bool secret_revealed);

// One labelled text field of a scheme.
struct AuthFieldSpec {
  FieldKind kind = FieldKind::AuthUsername;
  const char *label = "";
  const char *placeholder = "";
  bool secret = false;
};

// One row under the header, in the scheme's order: a field, two fields side by side, a
// segmented choice, the OAuth 2.0 token section or its extra parameters.
struct AuthRow {
  enum class Kind : std::uint8_t { field, pair, choice, token, params };
  Kind kind = Kind::field;
  AuthFieldSpec first;
  AuthFieldSpec second; // the right cell of a pair
  rows::AuthChoice choice = rows::AuthChoice::oauth2_grant;
  const char *label = ""; // of a choice
  const char *id = "";    // of a choice
};

// The rows of the scheme `auth` uses, as its settings decide (grant, signature, key source,
// token placement).
std::vector<AuthRow> auth_rows(const AuthState &auth);

} // namespace selvor::ui
