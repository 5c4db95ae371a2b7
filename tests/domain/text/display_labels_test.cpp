/*
 * Checks that an example's label joins a non-zero status code with its trimmed text, and that a
 * zero code or blank text is dropped.
 */
#include "domain/text/display_labels.h"

#include <gtest/gtest.h>

namespace {

using namespace selvor;

TEST(DisplayLabels, ExampleStatus) {
  const auto label = [](std::uint16_t status, std::string text) {
    ResponseExample e;
    e.status = status;
    e.status_text = std::move(text);
    return example_status_label(e);
  };
  EXPECT_EQ(label(404, "  Not Found  "), "404 Not Found");
  EXPECT_EQ(label(204, " "), "204");
  EXPECT_EQ(label(0, " Saved "), "Saved");
  EXPECT_EQ(label(0, ""), "");
}

} // namespace
