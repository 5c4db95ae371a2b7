#pragma once

#include "gui/element/element.h"
#include "gui/style/text_style.h"
#include "gui/text/text_layout.h"
#include "gui/text/text_system.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gui {

// A styled range of a StyledText, in UTF-8 bytes; unset fields keep the inherited look.
struct HighlightStyle {
  std::optional<Hsla> color;
  std::optional<Hsla> background;
  std::optional<FontWeight> font_weight;
  std::optional<FontStyle> font_style;
  bool underline = false;
  bool strikethrough = false;
  // Multiplies the colour's alpha: 1 leaves it, 0.5 fades it by half.
  float fade = 1;
};
struct Highlight {
  size_t start = 0, end = 0;
  HighlightStyle style;
};

// Where a rendered text element leaves its laid-out text for later closures, from prepaint on.
using TextLayoutSlot = std::shared_ptr<std::shared_ptr<const TextLayout>>;

// Text in the inherited text style; with highlights it is styled text. Wraps inside its box
// unless the style says no-wrap; with ellipsis overflow it is cut to fit with "…".
class Text : public Element {
public:
  explicit Text(std::string text) : text_(std::move(text)) {}
  Text &&highlights(std::vector<Highlight> h) {
    highlights_ = std::move(h);
    return std::move(*this);
  }
  Text &&style(TextStyleRefinement r) {
    refine_ = std::move(r);
    return std::move(*this);
  }
  Text &&layout_slot(TextLayoutSlot slot) {
    slot_ = std::move(slot);
    return std::move(*this);
  }

  layout::NodeId request_layout(Window &window) override;
  void prepaint(Point parent_origin, Window &window) override;
  void paint(Window &window) override;

  const std::string &content() const { return text_; }
  const std::string *first_text() const override { return text_.empty() ? nullptr : &text_; }

private:
  static layout::Extent measure(void *self, const layout::MeasureQuery &q);
  static float baseline(void *self, float width);
  std::vector<TextRun> runs(const TextStyle &style) const;
  std::shared_ptr<const TextLayout> lay_out(std::optional<float> width, const TextStyle &style);
  std::shared_ptr<const TextLayout> lay_out_anew(std::optional<float> width,
                                                 const TextStyle &style);

  std::string text_;
  std::vector<Highlight> highlights_;
  TextStyleRefinement refine_;
  TextLayoutSlot slot_;
  TextStyle style_;
  TextSystem *text_system_ = nullptr;
  float rem_ = 16;
  layout::NodeId node_ = layout::no_node;
  Bounds bounds_;
  std::shared_ptr<const TextLayout> layout_;
  float laid_width_ = -1;
  // The last answer of lay_out: the layout engine asks for the same one several times.
  std::shared_ptr<const TextLayout> last_;
  std::optional<float> last_width_;
  TextStyle last_style_;
};

inline Text text(std::string s) { return Text(std::move(s)); }
inline Text styled_text(std::string s, std::vector<Highlight> h) {
  return Text(std::move(s)).highlights(std::move(h));
}

} // namespace gui
