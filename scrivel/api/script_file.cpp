#include "scrivel/api/script_file.h"

#include "base/try.h"
#include "scrivel/api/engine.h"

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string_view>

namespace scrivel {
namespace {

// Strict UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool script_file_is_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    std::uint32_t cp = 0;
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b >= 0xC2 && b <= 0xDF) {
      extra = 1;
      cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2;
      cp = b & 0x0Fu;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3;
      cp = b & 0x07u;
    } else {
      return false;
    }
    if (text.size() - i <= extra)
      return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if ((c & 0xC0u) != 0x80u)
        return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

} // namespace

std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
compile_script_file(Engine &engine, const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    auto e = EvalError::make(ErrorKind::ErrorSystem);
    e->text = "Cannot open script file '" + path.string() + "'";
    e->text2 = "No such file or directory";
    return std::unexpected(std::move(e));
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad() || !script_file_is_utf8(buf.view())) {
    auto e = EvalError::make(ErrorKind::ErrorSystem);
    e->text = "Cannot read script file '" + path.string() + "'";
    return std::unexpected(std::move(e));
  }
  std::string text = std::move(buf).str();
  if (text.size() >= 2 && text[0] == '#' && text[1] == '!') {
    auto nl = text.find('\n');
    text = nl == std::string::npos ? std::string() : text.substr(nl);
  }
  auto program = SELVOR_TRY(engine.compile(text));
  auto named = std::const_pointer_cast<Program>(program);
  named->source = ImmutableString(path.string());
  named->lib->id = named->source;
  return std::shared_ptr<const Program>(named);
}

} // namespace scrivel
