/*
 * Serves one connection at a time on a background thread: it reads a request, records it, sends
 * the fixed reply and closes. The reply is built in the constructor before the thread starts and
 * never changes, so it needs no lock. The list of requests is shared with the test's thread and is
 * touched only under the mutex; requests() hands out a copy.
 */
#include "support/scripted_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fmt/format.h>

#include <stdexcept>
#include <strings.h>

namespace support {

std::string ScriptedServer::Request::header(const std::string &name) const {
  for (const auto &[k, v] : headers)
    if (strcasecmp(k.c_str(), name.c_str()) == 0)
      return v;
  return "";
}

ScriptedServer::ScriptedServer(int status, std::string content_type, std::string body,
                               const std::vector<std::pair<std::string, std::string>> &headers) {
  std::string extra;
  for (const auto &[name, value] : headers)
    extra.append(name).append(": ").append(value).append("\r\n");
  reply_ = fmt::format("HTTP/1.1 {} Scripted\r\nContent-Type: {}\r\nContent-Length: {}\r\n{}"
                       "Connection: close\r\n\r\n{}",
                       status, content_type, body.size(), extra, body);
  fd_ = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in `addr` is still 0, so the kernel picks a free one, read back below.
  if (bind(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd_, 16) != 0)
    throw std::runtime_error("the scripted server could not listen on loopback");
  socklen_t len = sizeof addr;
  getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Started last, since serve() uses fd_ and reply_ straight away.
  thread_ = std::thread([this] { serve(); });
}

ScriptedServer::~ScriptedServer() {
  // Shutting the listening socket down wakes a blocked accept, whose failure ends serve(); without
  // that, join would wait forever.
  shutdown(fd_, SHUT_RDWR);
  close(fd_);
  thread_.join();
}

std::string ScriptedServer::url(const std::string &path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

std::vector<ScriptedServer::Request> ScriptedServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void ScriptedServer::serve() {
  for (;;) {
    int c = accept(fd_, nullptr, nullptr);
    if (c < 0)
      return;
    std::string data;
    char buf[8192];
    std::size_t head_end = std::string::npos, need = 0;
    for (;;) {
      pollfd p{c, POLLIN, 0};
      // Five seconds without data ends the reading, and the client still gets the reply.
      if (poll(&p, 1, 5000) <= 0)
        break;
      ssize_t n = read(c, buf, sizeof buf);
      if (n <= 0)
        break;
      data.append(buf, static_cast<std::size_t>(n));
      const bool reading_head = head_end == std::string::npos;
      if (reading_head)
        head_end = data.find("\r\n\r\n");
      if (reading_head && head_end != std::string::npos) {
        auto at = data.find("\r\n");
        Request r;
        std::string line = data.substr(0, at);
        r.method = line.substr(0, line.find(' '));
        // Takes what lies between the first and last space: "GET /a?b HTTP/1.1" has them at 3 and
        // 8, giving four characters from 4, "/a?b".
        r.target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        // `at` stands on the line break before the next header; the last header's own break is
        // head_end, which ends the loop.
        while (at < head_end) {
          auto next = data.find("\r\n", at + 2);
          std::string h = data.substr(at + 2, next - at - 2);
          if (auto colon = h.find(':'); colon != std::string::npos) {
            std::string v = h.substr(colon + 1);
            v.erase(0, v.find_first_not_of(' '));
            r.headers.emplace_back(h.substr(0, colon), v);
          }
          at = next;
        }
        std::lock_guard lock(mutex_);
        // The request becomes visible here with an empty body, which is filled in after the
        // reading ends.
        requests_.push_back(r);
        std::string length = r.header("Content-Length");
        // A head ending at 100 with a length of 20 needs 124 bytes; no Content-Length means no
        // body is awaited.
        need = head_end + 4 + (length.empty() ? 0 : std::stoul(length));
      }
      if (head_end != std::string::npos && data.size() >= need)
        break;
    }
    if (head_end != std::string::npos) {
      std::lock_guard lock(mutex_);
      requests_.back().body = data.substr(head_end + 4);
    }
    [[maybe_unused]] auto w = write(c, reply_.data(), reply_.size());
    close(c);
  }
}

} // namespace support
