#include "scrivel/api/script_file.h"

#include "base/try.h"
#include "scrivel/api/engine.h"
#include "scrivel/types/utf8.h"

#include <fstream>
#include <sstream>

namespace scrivel {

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
  // Text that is not UTF-8 cannot be read: its lossy reading would differ from it.
  if (in.bad() || utf8_lossy(buf.view()) != buf.view()) {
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
