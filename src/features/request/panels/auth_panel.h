#pragma once

#include "domain/records/auth.h"
#include "features/request/rows/auth_edits.h"
#include "gui/core/app.h"
#include "gui/element/element.h"
#include "input/field_id.h"
#include "shell/shell_colors.h"

#include <string>
#include <vector>

namespace selvor {
struct SelvorApp;
}

namespace selvor::ui {

// The Auth tab: the scheme selector and switches, the scheme's fields and what it sends.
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
