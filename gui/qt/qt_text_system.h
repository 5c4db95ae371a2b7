#pragma once

#include "gui/text/text_system.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace gui {

// The text system over Qt's shaping (QTextLayout) and font database.
class QtTextSystem final : public TextSystem {
public:
  QtTextSystem();
  ~QtTextSystem() override;
  std::expected<void, Error> add_fonts(const std::vector<std::string_view> &fonts) override;
  std::expected<void, Error> add_lasting_fonts(const std::vector<std::string_view> &fonts) override;
  std::vector<std::string> font_families() const override;
  std::shared_ptr<const TextLayout> layout(std::string_view text, const std::vector<TextRun> &runs,
                                           const TextParams &params) override;
  void end_frame() override;
  // Layouts kept for reuse: the texts of the last two frames always, others up to a bound.
  std::size_t cached_layouts() const;
  static constexpr std::size_t kept_layouts = 4096;

private:
  std::expected<void, Error> add_font_data(const std::vector<std::string_view> &fonts, bool copy);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// The glyph ids a layout of this system draws, in order: what its shaping chose.
std::vector<std::uint32_t> glyphs_of(const TextLayout &laid);

// Creates the process's Qt application object once (needed before fonts or painting).
// Offscreen: the process draws to memory only and needs no display (tests, headless tools);
// it holds for the whole process, so the first caller decides.
void ensure_qt_application(bool offscreen = false);
// Destroys it while Qt's own statics still live (the window platform does, when it goes). A
// process that never calls it has it destroyed by its exit handlers, ahead of those statics.
void shutdown_qt_application();

} // namespace gui
