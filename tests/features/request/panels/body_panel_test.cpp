/*
 * Draws the Body tab by itself in a component window and checks what shows, what it says and which
 * presses ask for a change. The fixture holds the inputs; a test edits them and then calls drawn()
 * for a new window, so its checks read what the latest inputs give. Presses are seen through the
 * update callback, which counts the call and applies nothing.
 */
#include "features/request/panels/body_panel.h"

#include "domain/records/request.h"
#include "shell/shell_colors.h"
#include "tests/components/component_window.h"

#include <gtest/gtest.h>

namespace selvor {
namespace {

// The Body tab drawn with no app: what it shows comes from its inputs alone.
class BodyPanelView : public ::testing::Test {
protected:
  BodyPanelView() {
    request.body_mode = BodyMode::raw;
    // "zq" occurs twice, so the search test expects a total of 2.
    request.body = "{\"a\": \"zq\", \"b\": \"zq\"}";
    in.request = &request;
    // The tests that switch request.body_mode leave this at raw, so the panel shown has to follow
    // the request.
    in.mode = {BodyMode::raw, RawFormat::json, false};
  }
  // The lambda keeps `this`, so the returned window must not outlive the fixture.
  testing::ComponentWindow drawn() {
    return testing::ComponentWindow([this] { return ui::body_panel(rows, in, c, update); },
                                    {900, 700});
  }

  const ui::ShellColors &c = ui::default_shell_colors();
  rows::RowsState rows;
  RequestState request = default_request_state();
  ui::BodyPanelInputs in;
  int changes = 0;
  shell::ViewUpdate update = [this](const shell::AppChange &) { ++changes; };
};

TEST_F(BodyPanelView, EachModeShowsItsOwnPanel) {
  const struct {
    BodyMode mode;
    const char *panel;
  } cases[] = {{BodyMode::raw, "raw-body-panel"},
               {BodyMode::form_url_encoded, "form-body-panel"},
               {BodyMode::multipart_form, "multipart-body-panel"},
               {BodyMode::graph_ql, "graphql-body-panel"},
               {BodyMode::binary_file, "binary-body-panel"}};
  for (const auto &k : cases) {
    request.body_mode = k.mode;
    auto w = drawn();
    // Looks for all five panels each time: one must be there and four must not, so a panel left
    // over from another mode fails too.
    for (const auto &other : cases)
      EXPECT_EQ(w.window().find(other.panel).has_value(), other.mode == k.mode)
          << k.panel << " shown, looking for " << other.panel;
  }
}

TEST_F(BodyPanelView, TheSearchBarCountsFromItsQueryAndStepsOnlyOverMatches) {
  {
    auto w = drawn();
    EXPECT_FALSE(w.window().find("body-search-bar").has_value());
  }
  in.search_open = true;
  in.search_query = "zq";
  // Counted from zero: index 1 shows as 2 in the counter.
  in.search_current = 1;
  {
    auto w = drawn();
    EXPECT_EQ(w.window().text_of("body-search-counter").value_or(""), "2/2");
    ASSERT_TRUE(w.window().click("body-search-next"));
    EXPECT_EQ(changes, 1);
  }
  // A current match past the end shows the last one.
  in.search_current = 7;
  EXPECT_EQ(drawn().window().text_of("body-search-counter").value_or(""), "2/2");
  in.search_query = "absent";
  in.search_current.reset();
  {
    auto w = drawn();
    EXPECT_EQ(w.window().text_of("body-search-counter").value_or(""), "0/0");
    // With nothing to step to, a press on a step does nothing.
    ASSERT_TRUE(w.window().click("body-search-prev"));
    // Still the 1 from the press on next above, as the count runs on through the whole test.
    EXPECT_EQ(changes, 1);
  }
}

TEST_F(BodyPanelView, FormFieldsInBulkEditShowTheirTextInsteadOfRows) {
  request.body_mode = BodyMode::form_url_encoded;
  request.form_params = {KeyValue{.key = "alpha", .value = "1", .description = ""}};
  {
    auto w = drawn();
    EXPECT_TRUE(w.window().find("form-row-0").has_value());
    EXPECT_FALSE(w.window().find("bulk-edit-area").has_value());
  }
  // The request keeps its row and its mode, so the bulk inputs alone decide between rows and text.
  in.bulk_table = input::BulkTable::form_fields;
  in.bulk_text = "alpha: 1";
  {
    auto w = drawn();
    EXPECT_TRUE(w.window().find("bulk-edit-area").has_value());
    EXPECT_FALSE(w.window().find("add-form-param-button").has_value());
    EXPECT_EQ(w.window().text_of("bulk-edit-toggle-2").value_or(""), "Key-Value Edit");
    // The toggle of the table edited as text wears the fill of a chosen option.
    EXPECT_EQ(w.fill("bulk-edit-toggle-2"), c.background.towards(c.text_accent, 0.1f));
  }
}

} // namespace
} // namespace selvor
