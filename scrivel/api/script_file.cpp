#include "scrivel/api/script_file.h"

#include "base/try.h"
#include "scrivel/api/engine.h"
#include "scrivel/types/utf8.h"

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

namespace scrivel {

std::expected<std::shared_ptr<const Program>, EvalErrorPtr>
compile_script_file(Engine &engine, const std::filesystem::path &path) {
  auto cannot = [&](const char *what, std::string cause) {
    auto e = EvalError::make(ErrorKind::ErrorSystem);
    e->text = std::string("Cannot ") + what + " script file '" + path.string() + "'";
    e->text2 = std::move(cause);
    return std::unexpected(std::move(e));
  };
  // A folder opens as a stream that reads nothing; it must not pass for an empty script.
  std::error_code dir_ec;
  if (std::filesystem::is_directory(path, dir_ec))
    return cannot("read", std::make_error_code(std::errc::is_a_directory).message());
  errno = 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    const int cause = errno != 0 ? errno : ENOENT;
    return cannot("open", std::generic_category().message(cause));
  }
  std::ostringstream buf;
  buf << in.rdbuf();
  if (in.bad())
    return cannot("read", std::make_error_code(std::errc::io_error).message());
  // Text that is not UTF-8 cannot be read: its lossy reading would differ from it.
  if (utf8_lossy(buf.view()) != buf.view())
    return cannot("read", "");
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
