#pragma once

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace support {

// A tiny HTTP/1.1 server on a free loopback port for tests that need to see exactly what
// arrived or to give an exact answer: it records each request and answers every one with
// the same reply, until destroyed.
class ScriptedServer {
public:
  struct Request {
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    std::string header(const std::string &name) const; // "" when absent; name in any case
  };

  ScriptedServer(int status, std::string content_type, std::string body,
                 const std::vector<std::pair<std::string, std::string>> &headers = {});
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer &) = delete;
  ScriptedServer &operator=(const ScriptedServer &) = delete;

  std::string url(const std::string &path) const;
  std::vector<Request> requests() const;

private:
  void serve();
  int fd_ = -1;
  int port_ = 0;
  std::string reply_;
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::thread thread_;
};

} // namespace support
