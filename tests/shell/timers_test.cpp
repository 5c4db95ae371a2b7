#include "app/selvor_app.h"
#include "features/request/panels/generated_code.h"
#include "gui/testing/test_app.h"

#include <gtest/gtest.h>

namespace selvor::ui {
namespace {

using namespace std::chrono_literals;

// The copy the code panel's button and the copy key run, on a root object of its own.
struct Fixture {
  gui::TestApp app;
  gui::Entity<SelvorApp> root = [this] {
    SelvorApp a;
    return app.app().create<SelvorApp>(std::move(a));
  }();
  const SelvorApp &s() { return root.read(); }
  void copy() {
    (void)root.update([&](SelvorApp &a, gui::Context<SelvorApp> &cx) {
      layout::copy_generated_code(a, cx.app(), "curl https://example.com");
    });
  }
};

TEST(CopiedCode, TheLabelTurnsBackAbout2sAfterTheLatestCopy) {
  Fixture f;
  f.copy();
  EXPECT_TRUE(f.s().shell.code_copied);
  EXPECT_EQ(f.app.platform().clipboard->text(), "curl https://example.com");
  EXPECT_EQ(f.s().status_message, "Copied generated code");
  f.app.advance_clock(1s);
  f.copy();
  // The first copy's task finds the newer copy less than 2 s old.
  f.app.advance_clock(1050ms);
  EXPECT_TRUE(f.s().shell.code_copied);
  f.app.advance_clock(950ms);
  EXPECT_TRUE(f.s().shell.code_copied);
  f.app.advance_clock(50ms);
  EXPECT_FALSE(f.s().shell.code_copied);
  EXPECT_FALSE(f.s().shell.code_copied_at);
}

TEST(CopiedCode, ALabelClearedMeanwhileStaysCleared) {
  Fixture f;
  f.copy();
  (void)f.root.update([](SelvorApp &a, gui::Context<SelvorApp> &) { a.shell.code_copied = false; });
  f.app.advance_clock(1500ms);
  EXPECT_FALSE(f.s().shell.code_copied);
  f.app.advance_clock(2500ms);
  EXPECT_FALSE(f.s().shell.code_copied);
  EXPECT_TRUE(f.s().shell.code_copied_at);
}

} // namespace
} // namespace selvor::ui
