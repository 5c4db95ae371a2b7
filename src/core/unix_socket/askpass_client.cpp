/*
 * Runs one blocking exchange over a Unix socket, stopping at the first failed step, so nothing
 * reaches the output until the whole answer was read.
 */
#include "core/unix_socket/askpass_client.h"

#include "platform/child_process.h"

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

#include <cerrno>

namespace selvor {
namespace {

// The room for a path in a Unix socket address on Linux, its terminating NUL included.
constexpr size_t sun_path_size = 108;

// The system's description with its code, as every failure the program reports of the system.
std::string system_text(const asio::error_code &ec) {
  // Only system codes are errno values; asio's end of file, for one, has its own category and
  // numbering.
  return ec.category() == asio::system_category() ? platform::os_error_text(ec.value())
                                                  : ec.message();
}

int fail(std::FILE *err, const std::string &line) {
  std::fprintf(err, "%s\n", line.c_str());
  return 1;
}

} // namespace

int run_askpass_client(const std::string &socket_path, std::string prompt, std::FILE *out,
                       std::FILE *err) {
  while (!prompt.empty() && (prompt.back() == '\n' || prompt.back() == '\r'))
    prompt.pop_back();
  // Checked first because building the endpoint throws on a path that does not fit, bypassing
  // `ec`: 107 bytes pass, 108 do not.
  if (socket_path.size() >= sun_path_size)
    return fail(err, fmt::format("selvor askpass: connecting to {}: path must be shorter than "
                                 "SUN_LEN",
                                 socket_path));
  asio::io_context io;
  asio::local::stream_protocol::socket socket(io);
  asio::error_code ec;
  socket.connect(asio::local::stream_protocol::endpoint(socket_path), ec);
  if (ec)
    return fail(err,
                fmt::format("selvor askpass: connecting to {}: {}", socket_path, system_text(ec)));
  // The trim above stops at a NUL, so a prompt ending in one goes out unchanged; an empty prompt
  // still sends one NUL.
  if (prompt.empty() || prompt.back() != '\0')
    prompt.push_back('\0');
  asio::write(socket, asio::buffer(prompt), ec);
  if (ec)
    return fail(err, fmt::format("selvor askpass: writing prompt: {}", system_text(ec)));
  std::string answer;
  // This read ends only on an error, so end of file is the normal finish.
  asio::read(socket, asio::dynamic_buffer(answer), ec);
  if (ec && ec != asio::error::eof)
    return fail(err, fmt::format("selvor askpass: reading secret: {}", system_text(ec)));
  // Cleared so that a failure that sets no errno is reported as EIO, not as a leftover code.
  errno = 0;
  if (std::fwrite(answer.data(), 1, answer.size(), out) != answer.size() || std::fflush(out) != 0)
    return fail(err,
                "selvor askpass: writing secret: " + platform::os_error_text(errno ? errno : EIO));
  return 0;
}

} // namespace selvor
