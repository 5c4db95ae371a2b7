/*
 * Checks colour conversion and mixing, then offset mapping between UTF-8 bytes and UTF-16 units.
 * Both tables run each case forwards and back, so a conversion and its inverse must agree. Mixed
 * colours are compared as packed 8-bit channels, which hides float error too small to change a
 * channel.
 */
#include "gui/geometry/color.h"
#include "gui/text/utf.h"

#include <gtest/gtest.h>

using namespace gui;

namespace {

TEST(Color, RgbaToHsla) {
  struct Case {
    // Packed with red in the high byte and alpha in the low one; the wanted hue is a fraction of a
    // turn, so green is 1/3.
    uint32_t rgba;
    Hsla want;
  } cases[] = {
      {0xff0000ff, {0, 1, 0.5f, 1}},
      {0x00ff0080, {1.f / 3, 1, 0.5f, 128 / 255.f}},
      {0x0000ffff, {2.f / 3, 1, 0.5f, 1}},
      {0x808080ff, {0, 0, 128 / 255.f, 1}}, // grey: hue and saturation 0
      {0xffffffff, {0, 0, 1, 1}},
      {0x000000ff, {0, 0, 0, 1}},
      {0xff00ffff, {5.f / 6, 1, 0.5f, 1}}, // red max, blue > green: hue wraps below 1
      {0x1e1e2eff, {2.f / 3, 0.2105f, 0.1490f, 1}},
  };
  for (auto &c : cases) {
    Hsla h = Hsla::from_rgba(c.rgba);
    EXPECT_NEAR(h.h, c.want.h, 1e-3) << std::hex << c.rgba;
    EXPECT_NEAR(h.s, c.want.s, 1e-3) << std::hex << c.rgba;
    EXPECT_NEAR(h.l, c.want.l, 1e-3) << std::hex << c.rgba;
    EXPECT_NEAR(h.a, c.want.a, 1e-3) << std::hex << c.rgba;
    EXPECT_EQ(h.to_rgba(), c.rgba) << std::hex << c.rgba;
  }
}

TEST(Color, TowardsAndBlend) {
  Hsla black_ = black(), white_ = white();
  // Half of 255 is 127.5, which must round up to 0x80.
  EXPECT_EQ(black_.towards(white_, 0.5f).to_rgba(), 0x808080ffu);
  EXPECT_EQ(black_.towards(white_, 0).to_rgba(), 0x000000ffu);
  EXPECT_EQ(black_.towards(white_, 2).to_rgba(), 0xffffffffu); // clamped
  // The argument is laid over the receiver, whose full alpha keeps the result opaque.
  EXPECT_EQ(white_.blend(black_.with_alpha(0.5f)).to_rgba(), 0x808080ffu);
  EXPECT_EQ(white_.blend(transparent_black()).to_rgba(), 0xffffffffu);
}

TEST(Utf, Utf16OffsetsOverUtf8) {
  // "aé€😀b": 1, 2, 3 and 4 bytes; the emoji is two UTF-16 units.
  std::string s = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"
                  "b";
  struct Case {
    size_t byte, unit;
  } cases[] = {{0, 0}, {1, 1}, {3, 2}, {6, 3}, {10, 5}, {11, 6}};
  for (auto &c : cases) {
    EXPECT_EQ(utf8_to_utf16_offset(s, c.byte), c.unit) << c.byte;
    EXPECT_EQ(utf16_to_utf8_offset(s, c.unit), c.byte) << c.unit;
  }
  EXPECT_EQ(utf16_length(s), 6u);
  // Inside a surrogate pair floors to the character's start; past the end gives the end.
  EXPECT_EQ(utf16_to_utf8_offset(s, 4), 6u);
  EXPECT_EQ(utf16_to_utf8_offset(s, 99), s.size());
  // Byte 2 is the second byte of the two-byte character starting at 1; byte 8 is inside the emoji
  // at 6 to 9.
  EXPECT_EQ(floor_char_boundary(s, 2), 1u);
  EXPECT_EQ(floor_char_boundary(s, 8), 6u);
  EXPECT_EQ(floor_char_boundary(s, 99), s.size());
}

} // namespace
