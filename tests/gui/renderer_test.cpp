#include "test_view.h"

#include "gui/element/media.h"
#include "gui/platform/memory_assets.h"
#include "gui/qt/qt_renderer.h"
#include "gui/qt/qt_text_system.h"

#include "support/process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

using namespace gui;

namespace {

const std::string square_svg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 16 16"><rect x="0" y="0" width="16" height="16" fill="#000"/></svg>)";

struct PixelCase {
  int x, y;
  uint32_t argb;
  const char *what;
};

template <std::size_t N>
void expect_pixels(const OffscreenImage &image, const PixelCase (&cases)[N]) {
  for (auto &c : cases)
    EXPECT_EQ(image.pixel(c.x, c.y), c.argb) << c.what;
}

TEST(Renderer, PrimitivesLandOnThePixelsTheySay) {
  ensure_qt_application();
  MemoryAssets assets;
  assets.add("icons/square.svg", square_svg);
  Scene scene;
  scene.push(QuadPrimitive{{{0, 0}, {20, 20}},
                           Fill::solid(rgb(0xff0000)),
                           {},
                           transparent_black(),
                           BorderStyle::solid,
                           {}});
  scene.push(SvgPrimitive{{{30, 0}, {16, 16}}, "icons/square.svg", rgb(0x0000ff), {}});
  scene.push(SvgPrimitive{{{60, 0}, {16, 16}}, "icons/missing.svg", rgb(0x00ff00), {}});
  scene.push(PushClip{{{0, 30}, {10, 10}}, {}});
  scene.push(QuadPrimitive{{{0, 30}, {40, 10}},
                           Fill::solid(rgb(0x00ff00)),
                           {},
                           transparent_black(),
                           BorderStyle::solid,
                           {}});
  scene.push(PopClip{});
  scene.push(PushOpacity{0.5f});
  scene.push(QuadPrimitive{{{50, 30}, {10, 10}},
                           Fill::solid(rgb(0xffffff)),
                           {},
                           transparent_black(),
                           BorderStyle::solid,
                           {}});
  scene.push(PopOpacity{});
  OffscreenImage image(80, 50);
  image.set_assets(&assets);
  image.render(scene);
  const PixelCase cases[] = {
      {10, 10, 0xffff0000, "quad"},
      {38, 8, 0xff0000ff, "tinted icon"},
      {68, 8, 0x00000000, "missing icon draws nothing"},
      {5, 35, 0xff00ff00, "inside the clip"},
      {20, 35, 0x00000000, "clipped away"},
  };
  expect_pixels(image, cases);
  uint32_t half = image.pixel(55, 35);
  EXPECT_NEAR(static_cast<int>(half >> 24), 128, 2) << "half opacity";
}

// Borders are a ring around the box's fill, square or rounded, with a width per side.
TEST(Renderer, BordersRingTheFillOnEachSide) {
  ensure_qt_application();
  Scene scene;
  // Square: 1 px on top, 4 px on the left, none on the right, 2 px at the bottom.
  scene.push(QuadPrimitive{{{0, 0}, {30, 30}},
                           Fill::solid(rgb(0x00ff00)),
                           {1, 0, 2, 4},
                           rgb(0xff0000),
                           BorderStyle::solid,
                           {}});
  // Rounded: 3 px all round with 8 px corners, over nothing.
  scene.push(QuadPrimitive{{{40, 0}, {30, 30}},
                           Fill::solid(rgb(0x00ff00)),
                           {3, 3, 3, 3},
                           rgb(0x0000ff),
                           BorderStyle::solid,
                           {8, 8, 8, 8}});
  // Rounded, with no fill: the inside stays empty.
  scene.push(QuadPrimitive{{{80, 0}, {30, 30}},
                           Fill::solid(transparent_black()),
                           {3, 3, 3, 3},
                           rgb(0x0000ff),
                           BorderStyle::solid,
                           {8, 8, 8, 8}});
  OffscreenImage image(120, 40);
  image.render(scene);
  const PixelCase cases[] = {
      {15, 0, 0xffff0000, "square: top border"},
      {15, 1, 0xff00ff00, "square: fill under a 1 px top"},
      {3, 15, 0xffff0000, "square: 4 px left border"},
      {4, 15, 0xff00ff00, "square: fill after it"},
      {29, 15, 0xff00ff00, "square: no right border"},
      {15, 28, 0xffff0000, "square: bottom border"},
      {15, 27, 0xff00ff00, "square: fill above it"},
      {55, 1, 0xff0000ff, "rounded: top border"},
      {55, 15, 0xff00ff00, "rounded: fill inside the ring"},
      {41, 15, 0xff0000ff, "rounded: left border"},
      {40, 0, 0x00000000, "rounded: outside the corner"},
      {95, 15, 0x00000000, "ring only: the inside is not filled"},
      {81, 15, 0xff0000ff, "ring only: left border"},
  };
  expect_pixels(image, cases);
}

// A blurred shadow shows around its box, and through the box where the box lets it.
TEST(Renderer, ShadowsShowAroundTheirBoxAndThroughATranslucentOne) {
  ensure_qt_application();
  const BoxShadow shadow{{0, 0}, 8, 0, rgba(0x000000ff)};
  const Bounds box{{20, 20}, {40, 40}};
  struct Case {
    const char *what;
    Hsla fill;
    float opacity;
    bool shadow_inside;
  } cases[] = {
      {"an opaque box", rgb(0xffffff), 1, false},
      {"a translucent box", rgba(0xffffff80), 1, true},
      {"an opaque box at half opacity", rgb(0xffffff), 0.5F, true},
  };
  for (auto &c : cases) {
    Scene scene;
    scene.push(PushOpacity{c.opacity});
    scene.push(ShadowPrimitive{box, {}, shadow});
    scene.push(
        QuadPrimitive{box, Fill::solid(c.fill), {}, transparent_black(), BorderStyle::solid, {}});
    scene.push(PopOpacity{});
    Scene box_alone;
    box_alone.push(PushOpacity{c.opacity});
    box_alone.push(
        QuadPrimitive{box, Fill::solid(c.fill), {}, transparent_black(), BorderStyle::solid, {}});
    box_alone.push(PopOpacity{});
    OffscreenImage with(80, 80), without(80, 80);
    with.render(scene);
    without.render(box_alone);
    EXPECT_GT(with.pixel(17, 40) >> 24, 0u) << c.what << ": the shadow beside the box";
    EXPECT_EQ(with.pixel(40, 40) != without.pixel(40, 40), c.shadow_inside)
        << c.what << ": the middle of the box";
  }
}

// A blurred shadow alone falls off the same way on opposite sides of its box, and never rises
// going outward: the blur's edges are where a pass that sums its window wrongly shows.
TEST(Renderer, ABlurredShadowFallsOffEvenlyOnOppositeSides) {
  ensure_qt_application();
  struct Case {
    const char *what;
    Bounds box;
    float blur;
  } cases[] = {
      {"a square", {{40, 40}, {40, 40}}, 12},
      {"a wide strip", {{20, 51}, {80, 18}}, 12},
      {"a blur wider than the box", {{56, 56}, {8, 8}}, 30},
  };
  for (const auto &c : cases) {
    Scene scene;
    scene.push(ShadowPrimitive{c.box, {}, BoxShadow{{0, 0}, c.blur, 0, rgba(0x000000ff)}});
    OffscreenImage image(120, 120);
    image.render(scene);
    auto alpha = [&](int x, int y) { return image.pixel(x, y) >> 24; };
    const int mid = 60; // the middle row and column of every box
    EXPECT_GT(alpha(mid, mid), 0u) << c.what;
    for (int d = 0; d < 60; ++d) {
      ASSERT_EQ(alpha(mid - 1 - d, mid), alpha(mid + d, mid)) << c.what << ": row, " << d;
      ASSERT_EQ(alpha(mid, mid - 1 - d), alpha(mid, mid + d)) << c.what << ": column, " << d;
      if (d > 0) {
        ASSERT_LE(alpha(mid + d, mid), alpha(mid + d - 1, mid)) << c.what << ": row, " << d;
        ASSERT_LE(alpha(mid, mid + d), alpha(mid, mid + d - 1)) << c.what << ": column, " << d;
      }
    }
    EXPECT_EQ(alpha(0, mid), 0u) << c.what << ": past the blur";
  }
}

// A large shadow is blurred with the straight runs of its sides cut short and filled out again;
// the image must be the whole mask's blur, pixel for pixel, whatever the box's size, corners,
// spread and scale. The boxes are large enough to be cut, some along one side only.
TEST(Renderer, AShadowBlurredInShortIsTheWholeBlurPixelForPixel) {
  ensure_qt_application();
  struct Case {
    const char *what;
    Size size;
    Corners<float> radii;
    float blur, spread, scale;
  } cases[] = {
      {"a card", {380, 146}, Corners<float>::all(12), 30, 0, 1},
      {"a card of fractional height", {380, 146.2f}, Corners<float>::all(12), 30, 0, 1},
      {"a square box", {300, 300}, {}, 16, 0, 1},
      {"uneven corners and a spread", {260, 190}, {4, 20, 0, 9}, 12, 3, 1},
      {"a negative spread", {240, 120}, Corners<float>::all(6), 10, -2, 1},
      {"long only across", {420, 40}, Corners<float>::all(8), 24, 0, 1},
      {"long only down", {30, 400}, Corners<float>::all(8), 8, 0, 1},
      {"fractional width and a small blur", {333.3f, 91.7f}, Corners<float>::all(5.5f), 5, 0, 1},
      {"at twice the scale", {380, 146.5f}, Corners<float>::all(12), 30, 0, 2},
      {"at a fractional scale", {200, 120}, Corners<float>::all(10), 12, 0, 1.5f},
      {"radii larger than the box", {200, 20}, Corners<float>::all(40), 6, 0, 1},
  };
  for (const auto &c : cases) {
    const ShadowPrimitive shadow{
        {{0, 0}, c.size}, c.radii, BoxShadow{{0, 0}, c.blur, c.spread, rgba(0x102030c0)}};
    const ShadowPixels quick = shadow_pixels(shadow, c.scale, false);
    const ShadowPixels whole = shadow_pixels(shadow, c.scale, true);
    ASSERT_EQ(quick.width, whole.width) << c.what;
    ASSERT_EQ(quick.height, whole.height) << c.what;
    const auto at = [&](std::size_t i) {
      return std::to_string(i % static_cast<std::size_t>(whole.width)) + "," +
             std::to_string(i / static_cast<std::size_t>(whole.width));
    };
    const auto differs = std::ranges::mismatch(quick.argb, whole.argb);
    EXPECT_TRUE(differs.in1 == quick.argb.end())
        << c.what << ": first differs at "
        << at(static_cast<std::size_t>(differs.in1 - quick.argb.begin()));
    // The shadow is really there, dark under the box and clear at the image's corner.
    EXPECT_GT(whole.argb[whole.argb.size() / 2] >> 24, 0u) << c.what;
    EXPECT_EQ(whole.argb.front() >> 24, 0u) << c.what;
  }
}

// Icons are kept drawn between frames; one drawn again in another tint or at another size shows
// that tint and size, not the look it was kept in.
TEST(Renderer, AnIconDrawnAgainTakesItsNewTintAndSize) {
  ensure_qt_application();
  MemoryAssets assets;
  assets.add("icons/square.svg", square_svg);
  struct Frame {
    float size;
    Hsla tint;
    uint32_t argb;
  } frames[] = {
      {16, rgb(0x0000ff), 0xff0000ff},
      {16, rgb(0xff0000), 0xffff0000},
      {32, rgb(0xff0000), 0xffff0000},
      {16, rgb(0x0000ff), 0xff0000ff},
  };
  OffscreenImage image(40, 40);
  image.set_assets(&assets);
  for (const auto &f : frames) {
    Scene scene;
    scene.push(SvgPrimitive{{{0, 0}, {f.size, f.size}}, "icons/square.svg", f.tint, {}});
    image.render(scene);
    EXPECT_EQ(image.pixel(8, 8), f.argb) << "inside at size " << f.size;
    EXPECT_EQ(image.pixel(24, 24), f.size > 24 ? f.argb : 0u) << "the corner at size " << f.size;
  }
}

QuadPrimitive filled(Bounds b, uint32_t colour) {
  return QuadPrimitive{b, Fill::solid(rgb(colour)), {}, transparent_black(), BorderStyle::solid,
                       {}};
}

// A white page under the commands, as the app's window has.
Scene page(std::vector<SceneCommand> commands) {
  Scene s;
  s.push(filled({{0, 0}, {80, 60}}, 0xffffff));
  for (auto &c : commands)
    s.push(std::move(c));
  return s;
}

// A scene drawn over the one before only where they differ shows what drawing it whole shows:
// a change the drawn area misses leaves old pixels behind.
TEST(Renderer, ASceneDrawnOverTheOneBeforeLooksAsIfDrawnWhole) {
  ensure_qt_application();
  MemoryAssets assets;
  assets.add("icons/square.svg", square_svg);
  QtTextSystem text;
  TextRun run;
  run.len = 5;
  TextParams params;
  auto words = [&](std::string_view w) { return text.layout(w, {run}, params); };
  const Bounds a{{10, 10}, {20, 20}}, b{{40, 20}, {20, 20}};
  const SvgPrimitive icon{{{30, 20}, {16, 16}}, "icons/square.svg", rgb(0x0000ff), {}};
  const auto turned = Transform::rotate(0.6F).about({38, 28});
  const BoxShadow shadow{{0, 2}, 8, 0, rgba(0x00000080)};
  const Bounds card{{20, 14}, {36, 24}};
  const QuadPrimitive backdrop{{{0, 0}, {80, 60}},
                               Fill::solid(rgba(0x0000006b)),
                               {},
                               transparent_black(),
                               BorderStyle::solid,
                               {}};
  const QuadPrimitive glass{
      b, Fill::solid(rgba(0x00ff0080)), {}, transparent_black(), BorderStyle::solid, {}};
  struct Case {
    const char *what;
    std::vector<SceneCommand> before, after;
  } cases[] = {
      {"a box's colour", {filled(a, 0xff0000)}, {filled(a, 0x00ff00)}},
      {"a box moved", {filled(a, 0xff0000)}, {filled(b, 0xff0000)}},
      {"a box put between two",
       {filled(a, 0xff0000), filled(b, 0x00ff00)},
       {filled(a, 0xff0000), filled({{20, 15}, {30, 20}}, 0xffff00), filled(b, 0x00ff00)}},
      {"a box taken from between two",
       {filled(a, 0xff0000), filled({{20, 15}, {30, 20}}, 0xffff00), filled(b, 0x00ff00)},
       {filled(a, 0xff0000), filled(b, 0x00ff00)}},
      {"an icon turned in its group",
       {PushTransform{Transform::identity()}, icon, PopTransform{}},
       {PushTransform{turned}, icon, PopTransform{}}},
      {"a group's opacity",
       {PushOpacity{1}, filled(a, 0xff0000), PopOpacity{}},
       {PushOpacity{0.4F}, filled(a, 0xff0000), PopOpacity{}}},
      {"a clip narrowed",
       {PushClip{{{0, 0}, {80, 60}}, {}}, filled(a, 0xff0000), PopClip{}},
       {PushClip{{{0, 0}, {18, 60}}, {}}, filled(a, 0xff0000), PopClip{}}},
      {"a text changed",
       {TextPrimitive{{8, 30}, words("Hello")}},
       {TextPrimitive{{8, 30}, words("Help!")}}},
      {"a shadow's box grown",
       {ShadowPrimitive{a, {}, shadow}, filled(a, 0xffffff)},
       {ShadowPrimitive{{{10, 10}, {40, 30}}, {}, shadow}, filled({{10, 10}, {40, 30}}, 0xffffff)}},
      // Drawn over what the image holds, within the groups that are open where they go in.
      {"an overlay put on top",
       {filled(a, 0xff0000), icon},
       {filled(a, 0xff0000), icon, backdrop, ShadowPrimitive{card, {}, shadow},
        filled(card, 0xffffff)}},
      {"an overlay put on top inside groups",
       {PushClip{{{4, 4}, {70, 50}}, {}}, PushOpacity{0.7F}, filled(a, 0xff0000), icon,
        PopOpacity{}, PopClip{}},
       {PushClip{{{4, 4}, {70, 50}}, {}}, PushOpacity{0.7F}, filled(a, 0xff0000), icon, backdrop,
        PushTransform{turned}, filled(card, 0x00ff00), PopTransform{}, PopOpacity{}, PopClip{}}},
      {"an overlay put in under a translucent box",
       {filled(a, 0xff0000), glass},
       {filled(a, 0xff0000), backdrop, glass}},
  };
  for (auto &c : cases) {
    OffscreenImage kept(80, 60), whole(80, 60);
    kept.set_assets(&assets);
    whole.set_assets(&assets);
    kept.render(page(c.before));
    kept.draw_over(page(c.after));
    whole.render(page(c.after));
    int differing = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x)
        differing += kept.pixel(x, y) != whole.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << c.what;
  }
}

// Commands added after all of a scene, or before the ends of its open groups only, are drawn
// over the image alone; anything else draws the changed area whole.
TEST(Renderer, OnlyCommandsPutOnTopAreDrawnOverTheImage) {
  const Bounds a{{10, 10}, {20, 20}}, b{{40, 20}, {20, 20}};
  struct Case {
    const char *what;
    std::vector<SceneCommand> before, after;
    std::optional<std::size_t> from;
    double scale = 1;
  } cases[] = {
      {"put after everything", {filled(a, 0xff0000)}, {filled(a, 0xff0000), filled(b, 0xff)}, 2},
      {"put in before the ends of two groups",
       {PushClip{a, {}}, PushOpacity{0.5F}, filled(a, 1), PopOpacity{}, PopClip{}},
       {PushClip{a, {}}, PushOpacity{0.5F}, filled(a, 1), filled(b, 2), PopOpacity{}, PopClip{}},
       4},
      {"put in under a box",
       {filled(a, 1), filled(b, 2)},
       {filled(a, 1), filled(a, 3), filled(b, 2)},
       std::nullopt},
      {"a box changed as well", {filled(a, 1)}, {filled(a, 2), filled(b, 3)}, std::nullopt},
      {"a group left open by what was put in",
       {filled(a, 1)},
       {filled(a, 1), PushClip{b, {}}, filled(b, 2)},
       std::nullopt},
      {"a box taken away", {filled(a, 1), filled(b, 2)}, {filled(a, 1)}, std::nullopt},
      {"at a fractional scale", {filled(a, 1)}, {filled(a, 1), filled(b, 2)}, std::nullopt, 1.5},
  };
  for (auto &c : cases)
    EXPECT_EQ(drawn_on_top(page(c.before), page(c.after), c.scale), c.from) << c.what;
  EXPECT_EQ(drawn_on_top(std::nullopt, page({filled(a, 1)}), 1), std::nullopt) << "nothing drawn";
}

// What a frame draws again follows what changed in it: nothing for the same scene, the box and
// its edge for a box of another colour, the whole group of an icon turned in it.
TEST(Renderer, TheAreaDrawnAgainIsWhereTheSceneChanged) {
  const Bounds a{{10, 10}, {20, 20}};
  const SvgPrimitive icon{{{30, 20}, {16, 16}}, "icons/square.svg", rgb(0x0000ff), {}};
  const auto turned = PushTransform{Transform::rotate(0.6F).about({38, 28})};
  struct Case {
    const char *what;
    std::vector<SceneCommand> before, after;
    Bounds within; // every changed area lies inside
    bool none;
  } cases[] = {
      {"the same scene", {filled(a, 0xff0000)}, {filled(a, 0xff0000)}, {}, true},
      {"a box's colour", {filled(a, 0xff0000)}, {filled(a, 0x00ff00)}, {{8, 8}, {24, 24}}, false},
      {"an icon turned",
       {PushTransform{Transform::identity()}, icon, PopTransform{}, filled(a, 0xff0000)},
       {turned, icon, PopTransform{}, filled(a, 0xff0000)},
       {{24, 14}, {28, 28}},
       false},
  };
  for (auto &c : cases) {
    const auto areas = changed_areas(page(c.before), page(c.after));
    ASSERT_TRUE(areas) << c.what;
    EXPECT_EQ(areas->empty(), c.none) << c.what;
    for (const Bounds &area : *areas)
      EXPECT_EQ(area.intersect(c.within), area) << c.what;
  }
}

TEST(Renderer, UndecodableImageShowsItsFallback) {
  TestApp t;
  auto broken = ImageData::from_bytes("not an image");
  auto view = make_view(t, [&](Window &) -> AnyElement {
    return div().child(
        img(broken).size(32).fallback([] { return AnyElement(div().id("initials").size(32)); }));
  });
  auto w = t.open(view, {100, 100});
  EXPECT_FALSE(broken->decodable);
  EXPECT_EQ(w.find("initials")->size, (Size{32, 32}));
  EXPECT_TRUE(w.window().scene().all<ImagePrimitive>().empty());
}

TEST(Renderer, DecodedImageIsDrawnToFitItsBox) {
  TestApp t;
  Scene one;
  one.push(QuadPrimitive{{{0, 0}, {40, 20}},
                         Fill::solid(rgb(0x00ff00)),
                         {},
                         transparent_black(),
                         BorderStyle::solid,
                         {}});
  support::TempDir dir;
  auto path = dir.path() / "image.png";
  ASSERT_TRUE(render_scene_to_png(one, 40, 20, 1, nullptr, path.string()));
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), {});
  auto data = ImageData::from_bytes(bytes);
  auto view = make_view(t, [&](Window &) -> AnyElement { return div().child(img(data).size(80)); });
  auto w = t.open(view, {100, 100});
  ASSERT_TRUE(data->decodable);
  EXPECT_EQ(data->size, (Size{40, 20}));
  OffscreenImage out(100, 100);
  out.render(w.window().scene());
  // Contained: 80 wide, 40 high, centred vertically in the 80 x 80 box.
  EXPECT_EQ(out.pixel(40, 40), 0xff00ff00u);
  EXPECT_EQ(out.pixel(40, 10), 0x00000000u);
}

bool image_plugin_loaded() {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);)
    if (line.find("/imageformats/") != std::string::npos)
      return true;
  return false;
}

// Exits 0 when the bytes were read as a 512 x 512 picture and no image plugin was loaded.
[[noreturn]] void decode_and_exit(const std::string &png) {
  ensure_qt_application();
  auto data = ImageData::from_bytes(png);
  qt_decode_image(*data);
  const bool read = data->decodable && data->size == Size{512, 512};
  std::_Exit(!read ? 1 : image_plugin_loaded() ? 2 : 0);
}

// A PNG is read by the built-in reader alone, without loading every image plugin (and their
// libraries) to ask which knows it; bytes that only start like one still fail as undecodable.
// In a process of its own: other cases load the plugins.
TEST(Renderer, AnImageThatSaysItsFormatIsReadWithoutTheImagePlugins) {
  std::ifstream f(SELVOR_SOURCE_DIR "/assets/logo/selvor-logo.png", std::ios::binary);
  const std::string png((std::istreambuf_iterator<char>(f)), {});
  ASSERT_TRUE(png.starts_with("\x89PNG"));
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(decode_and_exit(png), ::testing::ExitedWithCode(0), "");
  auto posing = ImageData::from_bytes(png.substr(0, 8) + "not the rest of a picture");
  qt_decode_image(*posing);
  EXPECT_FALSE(posing->decodable);
}

} // namespace
