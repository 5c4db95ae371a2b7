/*
 * Compares embedded files byte for byte with the files they were made from, and checks that
 * unknown paths give a null pointer.
 */
#include "assets/embedded_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string read_file(const std::string &path) {
  // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string
  // and no error, so a font not installed at its system path shows up as a mismatch below.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Each embedded file gives back exactly the bytes of its source.
TEST(EmbeddedFiles, FilesAreTheirSourceBytes) {
  struct Case {
    const char *path;
    const char *source;
  };
  const Case cases[] = {
      {"fonts/Inter-Regular.otf", "/usr/share/fonts/opentype/inter/Inter-Regular.otf"},
      {"fonts/JetBrainsMono-Regular.ttf",
       "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf"},
      {"icons/send.svg", SELVOR_SOURCE_DIR "/assets/icons/send.svg"},
  };
  for (const Case &c : cases) {
    const auto *file = selvor::assets::find_embedded_file(c.path);
    ASSERT_NE(file, nullptr) << c.path;
    EXPECT_EQ(file->bytes, read_file(c.source)) << c.path;
  }
}

TEST(EmbeddedFiles, UnknownPathIsNotFound) {
  // Differs from an embedded path in letter case alone, so the lookup must be case-sensitive.
  EXPECT_EQ(selvor::assets::find_embedded_file("fonts/inter-regular.otf"), nullptr);
  EXPECT_EQ(selvor::assets::find_embedded_file(""), nullptr);
}

} // namespace
