#include "domain/response/response_record.h"
#include "support/process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

using namespace selvor;

// Bytes that are not text show as their size and type, never as replaced characters; text
// with a stray byte, and an SVG image, still show as text.
TEST(BinaryBody, ShowsSizeAndTypeInsteadOfReplacedBytes) {
  const std::string png = support::read_text_file(std::filesystem::path(SELVOR_SOURCE_DIR) /
                                                  "tests/fixtures/responses/gradient.png");
  ASSERT_GT(png.size(), 1000u);
  struct Case {
    std::string bytes, type;
    std::optional<std::string> shown; // none: the text, lossy where it must be
  };
  const Case cases[] = {
      {png, "image/png", "Binary body: 5.0 KB of image/png. The Visualizer tab shows the image."},
      {std::string("PK\x03\x04\x00\xff\xfe", 7), "application/zip; charset=binary",
       "Binary body: 7 B of application/zip, not shown as text."},
      {std::string("\x00\xff\x10", 3), "",
       "Binary body: 3 B of no content type, not shown as text."},
      {"caf\xe9 au lait", "text/plain; charset=latin1", std::nullopt},
      {"{\"name\":\"\xff\"}", "application/problem+json", std::nullopt},
      {"<svg xmlns=\"http://www.w3.org/2000/svg\"/>", "image/svg+xml", std::nullopt},
  };
  for (const Case &c : cases) {
    ResponseRecord r;
    if (!c.type.empty())
      r.headers.push_back({"Content-Type", c.type});
    take_received_bytes(r, c.bytes, is_image_media_type(r.headers));
    format_response_body(r);
    const std::string shown(r.display_text());
    if (c.shown) {
      EXPECT_EQ(shown, *c.shown) << c.type;
      EXPECT_EQ(r.row_starts.size(), 1u) << c.type;
      EXPECT_EQ(r.raw, c.bytes) << c.type; // the bytes stay for saving and the Visualizer
    } else {
      EXPECT_EQ(binary_body_note(r), std::nullopt) << c.type;
      EXPECT_EQ(shown.find("Binary body"), std::string::npos) << c.type;
    }
  }
}

} // namespace
