/*
 * Checks the texts the app derives from the active request: a table written out as bulk text, and
 * the number fields of the settings. toggle_bulk_edit fills or drops the bulk text and moves the
 * focus along with it. sync_derived_inputs copies request values into the texts but passes over a
 * field that has the focus.
 */
#include "app/text_input/derived_inputs.h"

#include "app/selvor_app.h"
#include "shell/tabs.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

TEST(DerivedInputs, TheToggleFocusesTheBulkFieldAndTheSecondDropsIt) {
  SelvorApp app;
  shell::new_request_tab(app.shell);
  shell::active_request_tab_mut(app.shell)->request.params = {KeyValue{"q", "1", "", true}};
  // An old error is set first, so the checks below prove that the toggle replaces both the message
  // and the error flag.
  set_status(app, "old", true);

  toggle_bulk_edit(app, input::BulkTable::parameters);
  EXPECT_EQ(app.shell.focus.focused_field, field(FieldKind::BulkEdit));
  EXPECT_EQ(app.derived_texts.bulk_text, "q: 1");
  EXPECT_EQ(app.status_message, "Editing parameters as text");
  EXPECT_FALSE(app.status_is_error);

  toggle_bulk_edit(app, input::BulkTable::parameters);
  EXPECT_TRUE(app.shell.focus.focused_field.is_none());
  EXPECT_EQ(app.derived_texts.table, input::BulkTable::none);
  EXPECT_EQ(app.status_message, "Editing parameters as text");
}

TEST(DerivedInputs, WithoutATabTheDefaultRequestServes) {
  SelvorApp app;
  app.shell.tabs.active_request_tab_id = "request-tab-9";
  toggle_bulk_edit(app, input::BulkTable::headers);
  EXPECT_EQ(app.derived_texts.bulk_text, "");
  sync_derived_inputs(app);
  EXPECT_EQ(app.derived_texts.max_redirects_text, "10");
  EXPECT_EQ(app.derived_texts.timeout_text, "0");
}

TEST(DerivedInputs, AFocusedTimeOutFieldKeepsItsTextWhenTheRequestChanges) {
  SelvorApp app;
  shell::new_request_tab(app.shell);
  sync_derived_inputs(app);
  app.shell.focus.focused_field = field(FieldKind::SettingsTimeout);
  shell::active_request_tab_mut(app.shell)->request.settings.timeout_secs = 30;
  sync_derived_inputs(app);
  EXPECT_EQ(app.derived_texts.timeout_text, "0");
  // Once the focus is gone the next sync may write again, and the 30 that was held back appears.
  app.shell.focus.focused_field = FieldId::none();
  sync_derived_inputs(app);
  EXPECT_EQ(app.derived_texts.timeout_text, "30");
}

} // namespace
