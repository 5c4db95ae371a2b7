#include "component_window.h"

#include "components/segmented_control.h"
#include "components/sub_tab.h"
#include "shell/shell_colors.h"

#include <gtest/gtest.h>

namespace selvor::components {
namespace {

using testing::ComponentWindow;

// The current tab is tinted and does not change under the pointer; another tab takes the
// hover fill. The dot follows content, in the accent only on the current tab.
TEST(SubTab, CurrentTabIsTintedOthersHoverAndTheDotShowsContent) {
  const auto &c = ui::default_shell_colors();
  struct Case {
    bool current, dot;
  };
  for (const Case &k :
       {Case{true, true}, Case{true, false}, Case{false, true}, Case{false, false}}) {
    SCOPED_TRACE(::testing::Message() << k.current << " " << k.dot);
    ComponentWindow w([&] {
      return segmented_frame(c).id("strip").child(sub_tab("tab", "Pre", k.current, k.dot, c));
    });
    EXPECT_EQ(w.bounds("tab").size.height, 24);
    EXPECT_EQ(w.fill("strip"), c.element_background);
    const std::optional<gui::Hsla> tint = c.background.towards(c.text_accent, 0.1f);
    EXPECT_EQ(w.fill("tab"), k.current ? tint : std::nullopt);
    EXPECT_EQ(w.window().find("tab-dot").has_value(), k.dot);
    if (k.dot) {
      EXPECT_EQ(w.fill("tab-dot"), k.current ? c.text_accent : c.text_placeholder);
    }
    w.hover("tab");
    EXPECT_EQ(w.fill("tab"), k.current ? *tint : c.element_hover);
  }
}

} // namespace
} // namespace selvor::components
