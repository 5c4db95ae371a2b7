// The HTTP client against real peers on loopback: httpbin, nginx (HTTPS, HTTP/2) and
// tinyproxy, plus a few raw sockets for servers that misbehave.
#include "core/transport/exchange_cookie_store.h"
#include "core/transport/http_client.h"
#include "domain/response/reason_phrase.h"

#include "support/peers.h"
#include "support/scripted_server.h"
#include "support/silent_server.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <span>
#include <stdexcept>
#include <thread>

namespace selvor::transport {
namespace {

using nlohmann::json;

support::HttpbinPeer &client_httpbin() { return support::HttpbinPeer::shared(); }

HttpResponse send_ok(const HttpClient &client, const HttpRequest &request) {
  auto r = client.send(request);
  EXPECT_TRUE(r) << request.method << " " << request.url << ": " << (r ? "" : r.error());
  return r ? *r : HttpResponse{};
}

TEST(HttpClient, MethodsAndBodiesEchoByteForByte) {
  const std::string binary("\x00\x01\xff{\"a\":1}\r\n", 11);
  struct Case {
    const char *method;
    std::optional<std::string> body;
  };
  const Case cases[] = {{"GET", std::nullopt},  {"POST", "{\"a\":1}"}, {"PUT", binary},
                        {"PATCH", "x=1&y=2"},   {"DELETE", "gone"},    {"POST", std::nullopt},
                        {"PURGE", std::nullopt}};
  auto client = HttpClient::default_client();
  for (const Case &c : cases) {
    HttpRequest req{
        c.method, client_httpbin().url("/anything/p?q=1"), {{"X-Test", "v"}}, c.body, 0};
    auto r = send_ok(client, req);
    if (c.method == std::string("PURGE")) {
      EXPECT_EQ(r.status, 405); // any token goes out; httpbin refuses this one
      continue;
    }
    ASSERT_EQ(r.status, 200) << c.method;
    auto echo = json::parse(r.body);
    EXPECT_EQ(echo["method"], c.method);
    EXPECT_EQ(echo["headers"]["X-Test"], "v");
    EXPECT_EQ(echo["headers"]["Accept"], "*/*");
    EXPECT_FALSE(echo["headers"].contains("User-Agent")) << c.method;
    EXPECT_FALSE(echo["headers"].contains("Expect"));
    // No Content-Type unless the request names one.
    EXPECT_FALSE(echo["headers"].contains("Content-Type")) << c.method;
    if (c.body && c.body == binary) {
      // httpbin shows binary data as a base64 data URL.
      EXPECT_EQ(echo["data"], "data:application/octet-stream;base64,AAH/eyJhIjoxfQ0=");
    } else {
      EXPECT_EQ(echo["data"], c.body.value_or("")) << c.method;
    }
  }
}

TEST(HttpClient, HeaderRowsGoOutAsWritten) {
  HttpRequest req{"GET",
                  client_httpbin().url("/headers"),
                  {{"X-Dup", "a"},
                   {"X-Dup", "b"},
                   {"X-Tab", "a\tb"},
                   {"Accept", "text/plain"},
                   {"X-Empty", ""}},
                  std::nullopt,
                  0};
  auto echo = json::parse(send_ok(HttpClient::default_client(), req).body)["headers"];
  EXPECT_EQ(echo["X-Dup"], "a,b");
  EXPECT_EQ(echo["X-Tab"], "a\tb");
  EXPECT_EQ(echo["Accept"], "text/plain"); // the default Accept only when none is given
  EXPECT_EQ(echo["X-Empty"], "");

  // CR and LF never reach the wire; a bad name is refused before anything is sent.
  const std::pair<std::string, std::string> bad_rows[] = {
      {"X-Bad", "a\r\nInjected: 1"}, {"X Bad", "v"}, {"X-Nul", std::string("a\0b", 3)}};
  for (const auto &[name, value] : bad_rows) {
    HttpRequest bad{"GET", client_httpbin().url("/get"), {{name, value}}, std::nullopt, 0};
    auto r = HttpClient::default_client().send(bad);
    ASSERT_FALSE(r) << name;
    EXPECT_NE(r.error().message.find(name), std::string::npos) << r.error();
  }
}

// The head as the library sent it, its own rows among the request's, only for a send that asks.
TEST(HttpClient, TheSentHeadIsKeptWhenAsked) {
  HttpRequest req{"GET", client_httpbin().url("/get"), {{"X-Row", "1"}}, std::nullopt, 0};
  for (bool keep : {false, true}) {
    SendOptions options;
    options.keep_sent_headers = keep;
    auto r = HttpClient::default_client().send(req, options);
    ASSERT_TRUE(r) << r.error();
    if (!keep) {
      EXPECT_TRUE(r->sent_headers.empty());
      continue;
    }
    std::map<std::string, std::string> sent(r->sent_headers.begin(), r->sent_headers.end());
    EXPECT_EQ(sent["X-Row"], "1");
    EXPECT_EQ(sent["Accept"], "*/*");
    EXPECT_NE(sent["Host"].find("127.0.0.1"), std::string::npos);
  }
}

TEST(HttpClient, StatusGzipAndHeadersInOrder) {
  auto client = HttpClient::default_client();
  auto teapot = send_ok(client, {"GET", client_httpbin().url("/status/418"), {}, std::nullopt, 0});
  EXPECT_EQ(teapot.status, 418);
  EXPECT_EQ(reason_phrase(teapot.status), "I'm a teapot");
  EXPECT_EQ(reason_phrase(299), "");

  auto gz = send_ok(client, {"GET", client_httpbin().url("/gzip"), {}, std::nullopt, 0});
  EXPECT_TRUE(json::parse(gz.body)["gzipped"].get<bool>());

  auto set = send_ok(
      client, {"GET", client_httpbin().url("/response-headers?B=2&A=1&A=3"), {}, std::nullopt, 0});
  std::vector<std::string> a;
  for (const auto &[k, v] : set.headers)
    if (k == "a")
      a.push_back(v);
  EXPECT_EQ(a, (std::vector<std::string>{"1", "3"}));

  auto head = send_ok(client, {"HEAD", client_httpbin().url("/get"), {}, std::nullopt, 0});
  EXPECT_EQ(head.status, 200);
  EXPECT_TRUE(head.body.empty());
}

HttpClient client_with(const RequestSettings &settings,
                       std::shared_ptr<CookieStoreHooks> store = nullptr) {
  auto c = HttpClient::build(settings, std::move(store));
  EXPECT_TRUE(c) << (c ? "" : c.error());
  return *c;
}

TEST(HttpClient, DefaultClientIsSharedUnlessSettingsNeedAnother) {
  EXPECT_TRUE(client_with({}).is_default());
  RequestSettings spaces;
  spaces.proxy_url = "   ";
  EXPECT_TRUE(client_with(spaces).is_default());
  for (std::uint32_t limit : {9u, 11u}) {
    RequestSettings s;
    s.max_redirects = limit;
    EXPECT_FALSE(client_with(s).is_default()) << limit;
  }
  RequestSettings bad;
  bad.proxy_url = "http://proxy:99999";
  auto c = HttpClient::build(bad);
  ASSERT_FALSE(c);
  EXPECT_EQ(c.error().message.rfind("Invalid proxy URL: ", 0), 0u) << c.error();
}

TEST(HttpClient, Redirects) {
  auto client = HttpClient::default_client();
  std::string to_get = client_httpbin().url("/redirect-to?url=%2Fanything&status_code=");
  struct Case {
    int status;
    const char *method_after;
    bool body_kept;
  };
  const Case cases[] = {{301, "GET", false},
                        {302, "GET", false},
                        {303, "GET", false},
                        {307, "POST", true},
                        {308, "POST", true}};
  for (const Case &c : cases) {
    auto r = send_ok(client, {"POST",
                              to_get + std::to_string(c.status),
                              {{"Content-Type", "text/plain"}},
                              "payload",
                              0});
    ASSERT_EQ(r.status, 200) << c.status;
    EXPECT_EQ(r.redirects, 1u);
    auto echo = json::parse(r.body);
    EXPECT_EQ(echo["method"], c.method_after) << c.status;
    EXPECT_EQ(echo["data"], c.body_kept ? "payload" : "") << c.status;
    EXPECT_EQ(echo["headers"].contains("Content-Type"), c.body_kept) << c.status;
  }

  // The limit: the response after the last allowed hop is the result.
  RequestSettings three;
  three.max_redirects = 3;
  auto limited = send_ok(client_with(three),
                         {"GET", client_httpbin().url("/redirect/5"), {}, std::nullopt, 0});
  EXPECT_EQ(limited.status, 302);
  EXPECT_EQ(limited.redirects, 3u);
  // It says so: the exchange's record explains the 302 it ends on.
  EXPECT_TRUE(limited.redirect_limit_reached);
  const auto within = send_ok(client_with(three),
                              {"GET", client_httpbin().url("/redirect/3"), {}, std::nullopt, 0});
  EXPECT_EQ(within.status, 200);
  EXPECT_FALSE(within.redirect_limit_reached);
  RequestSettings off;
  off.follow_redirects = false;
  const auto unfollowed =
      send_ok(client_with(off), {"GET", client_httpbin().url("/redirect/1"), {}, std::nullopt, 0});
  EXPECT_EQ(unfollowed.status, 302);
  EXPECT_FALSE(unfollowed.redirect_limit_reached);
  RequestSettings zero;
  zero.max_redirects = 0;
  EXPECT_EQ(
      send_ok(client_with(zero), {"GET", client_httpbin().url("/redirect/1"), {}, std::nullopt, 0})
          .status,
      302);
}

TEST(HttpClient, CredentialsStayWithTheirOrigin) {
  auto client = HttpClient::default_client();
  HeaderList secrets{
      {"Authorization", "Bearer s3cret"}, {"X-Amz-Date", "20200101T000000Z"}, {"X-Other", "kept"}};
  // Same origin: kept.
  auto same = send_ok(client, {"GET", client_httpbin().url("/redirect-to?url=%2Fheaders"), secrets,
                               std::nullopt, 0});
  auto h = json::parse(same.body)["headers"];
  EXPECT_EQ(h["Authorization"], "Bearer s3cret");
  // Another host (localhost is not 127.0.0.1): dropped, other rows kept.
  std::string other = "http://localhost:" + std::to_string(client_httpbin().port()) + "/headers";
  auto cross = send_ok(
      client, {"GET", client_httpbin().url("/redirect-to?url=" + other), secrets, std::nullopt, 0});
  h = json::parse(cross.body)["headers"];
  EXPECT_FALSE(h.contains("Authorization"));
  EXPECT_FALSE(h.contains("X-Amz-Date"));
  EXPECT_EQ(h["X-Other"], "kept");
}

// A body that a redirect would carry to another origin is handed to the check first; a text
// from it stops the exchange before the new origin gets anything.
TEST(HttpClient, ABodyGoesToAnotherOriginOnlyPastTheCheck) {
  support::ScriptedServer other(200, "text/plain", "other host");
  const std::string to_other = "/redirect-to?url=" + other.url("/sink") + "&status_code=";
  const struct {
    const char *name;
    const char *method;
    std::string path;
    bool stop;
    // Whether the check is asked, and what reaches the other host.
    bool asked;
    std::string other_method;
    std::string other_body;
  } cases[] = {
      {"307 to another origin, stopped", "POST", to_other + "307", true, true, "", ""},
      {"308 to another origin, let go", "POST", to_other + "308", false, true, "POST", "payload"},
      {"302 of a PUT keeps the body", "PUT", to_other + "302", true, true, "", ""},
      {"303 turns into a GET without a body", "POST", to_other + "303", true, false, "GET", ""},
      {"307 to the same origin", "POST", "/redirect-to?url=%2Fanything&status_code=307", true,
       false, "", ""},
  };
  std::size_t seen = 0;
  for (const auto &c : cases) {
    std::vector<std::pair<std::string, std::string>> asked;
    SendOptions options;
    options.body_to_new_origin = [&](const std::string &from, const std::string &to) {
      asked.emplace_back(from, to);
      return c.stop ? std::optional<std::string>("stopped for " + to) : std::nullopt;
    };
    auto r = HttpClient::default_client().send(
        {c.method, client_httpbin().url(c.path), {}, std::string("payload"), 0}, options);
    if (c.asked) {
      ASSERT_EQ(asked.size(), 1u) << c.name;
      EXPECT_EQ(asked[0].first, client_httpbin().url(c.path)) << c.name;
      EXPECT_EQ(asked[0].second, other.url("/sink")) << c.name;
    } else {
      EXPECT_TRUE(asked.empty()) << c.name;
    }
    if (c.asked && c.stop) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_EQ(r.error().message, "stopped for " + other.url("/sink")) << c.name;
    } else {
      ASSERT_TRUE(r) << c.name << ": " << r.error().message;
      EXPECT_EQ(r->status, 200) << c.name;
    }
    const auto got = other.requests();
    if (c.other_method.empty()) {
      EXPECT_EQ(got.size(), seen) << c.name << ": the other host was reached";
      continue;
    }
    ASSERT_EQ(got.size(), seen + 1) << c.name;
    EXPECT_EQ(got.back().method, c.other_method) << c.name;
    EXPECT_EQ(got.back().body, c.other_body) << c.name;
    seen = got.size();
  }
}

// A store that keeps name=value per host, enough to see that every hop goes through it.
class MapStore : public CookieStoreHooks {
public:
  std::optional<std::string> cookie_header_for_url(const std::string &url) override {
    std::lock_guard lock(mutex_);
    asked.push_back(url);
    if (cookies.empty())
      return std::nullopt;
    std::string out;
    for (const auto &[k, v] : cookies)
      out.append(out.empty() ? "" : "; ").append(k).append("=").append(v);
    return out;
  }
  void store_set_cookie(const std::string &, std::string_view value) override {
    std::lock_guard lock(mutex_);
    std::string v(value.substr(0, value.find(';')));
    cookies[v.substr(0, v.find('='))] = v.substr(v.find('=') + 1);
  }
  std::mutex mutex_;
  std::map<std::string, std::string> cookies;
  std::vector<std::string> asked;
};

TEST(HttpClient, CookieStoreSeesEveryHop) {
  auto store = std::make_shared<MapStore>();
  auto client = client_with({}, store);
  EXPECT_FALSE(client.is_default());
  // /cookies/set answers with Set-Cookie and a redirect to /cookies, which echoes them.
  auto r = send_ok(client,
                   {"GET", client_httpbin().url("/cookies/set?flavour=oat"), {}, std::nullopt, 0});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(json::parse(r.body)["cookies"]["flavour"], "oat");
  EXPECT_EQ(store->asked.size(), 2u);
  EXPECT_EQ(store->cookies["flavour"], "oat");
}

TEST(HttpClient, FailuresAreSentencesForTheUser) {
  auto client = HttpClient::default_client();
  int closed = support::free_port();
  auto refused =
      client.send({"GET", "http://127.0.0.1:" + std::to_string(closed) + "/", {}, std::nullopt, 0});
  ASSERT_FALSE(refused);
  EXPECT_EQ(
      refused.error().message.rfind("Could not connect to 127.0.0.1:" + std::to_string(closed), 0),
      0u)
      << refused.error();

  auto unknown = client.send({"GET", "http://does-not-exist.invalid/", {}, std::nullopt, 5});
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(),
            "Could not find the host \"does-not-exist.invalid\": check the URL and the network.");

  auto slow = client.send({"GET", client_httpbin().url("/delay/5"), {}, std::nullopt, 1});
  ASSERT_FALSE(slow);
  EXPECT_EQ(slow.error(), "The request timed out after 1 second.");

  SendOptions small;
  small.max_body_bytes = 1000;
  auto big = client.send({"GET", client_httpbin().url("/bytes/5000"), {}, std::nullopt, 0}, small);
  ASSERT_FALSE(big);
  EXPECT_EQ(big.error(),
            "The response is larger than 1000 bytes, more than one response may hold in memory.");

  auto bad_url = client.send({"GET", "not a url", {}, std::nullopt, 0});
  ASSERT_FALSE(bad_url);
  EXPECT_FALSE(bad_url.error().message.empty());
}

TEST(HttpClient, CancelEndsTheExchange) {
  std::atomic<bool> cancel{false};
  std::thread stopper([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    cancel = true;
  });
  SendOptions options;
  options.cancel = &cancel;
  auto started = std::chrono::steady_clock::now();
  auto r = HttpClient::default_client().send(
      {"GET", client_httpbin().url("/delay/10"), {}, std::nullopt, 0}, options);
  stopper.join();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The request was cancelled.");
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
}

// Raising the flag while the server keeps silent closes the connection; the send answers that
// it was cancelled.
TEST(HttpClient, RaisingTheCancelFlagClosesTheConnection) {
  support::SilentServer silent;
  std::atomic<bool> cancel{false};
  SendOptions options;
  options.cancel = &cancel;
  auto sent = std::async(std::launch::async, [&] {
    return HttpClient::default_client().send({"GET", silent.url("/wait"), {}, std::nullopt, 0},
                                             options);
  });
  ASSERT_TRUE(silent.wait_for_request(std::chrono::seconds(10)));
  cancel = true;
  EXPECT_TRUE(silent.wait_for_close(std::chrono::seconds(10)));
  auto r = sent.get();
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "The request was cancelled.");
}

// A listening socket on a free loopback port, and the port; `who` names the server in the
// error when there is none.
int listen_on_loopback(int &port, const std::string &who) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
      listen(listener, 8) != 0)
    throw std::runtime_error(who + " could not listen on loopback");
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
  port = ntohs(addr.sin_port);
  return listener;
}

// A keep-alive server on loopback that answers every request with "ok" and counts the
// connections it accepted.
class KeepAliveServer {
public:
  KeepAliveServer() : listener_(listen_on_loopback(port_, "the keep-alive server")) {
    thread_ = std::thread([this] { serve(); });
  }
  ~KeepAliveServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int accepted() const { return accepted_; }

private:
  void serve() {
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    std::map<int, std::string> pending;
    while (!stop_) {
      if (poll(fds.data(), fds.size(), 20) <= 0)
        continue;
      for (std::size_t i = fds.size(); i-- > 0;) {
        if (!(fds[i].revents & (POLLIN | POLLHUP)))
          continue;
        if (fds[i].fd == listener_) {
          fds.push_back({accept(listener_, nullptr, nullptr), POLLIN, 0});
          ++accepted_;
          continue;
        }
        char buf[4096];
        const auto n = read(fds[i].fd, buf, sizeof buf);
        if (n <= 0) {
          close(fds[i].fd);
          fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
          continue;
        }
        auto &text = pending[fds[i].fd];
        text.append(buf, static_cast<std::size_t>(n));
        for (auto end = text.find("\r\n\r\n"); end != std::string::npos;
             end = text.find("\r\n\r\n")) {
          text.erase(0, end + 4);
          const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
          [[maybe_unused]] auto w = write(fds[i].fd, reply, sizeof reply - 1);
        }
      }
    }
    for (std::size_t i = 1; i < fds.size(); ++i)
      close(fds[i].fd);
  }
  int port_ = 0; // set by the listener's making, so made first
  int listener_ = -1;
  std::atomic<bool> stop_ = false;
  std::atomic<int> accepted_ = 0;
  std::thread thread_;
};

// Each exchange with cookies gets a client of its own; the connection stays open for the next
// unless the client's settings call for connections of its own.
TEST(HttpClient, ClientsWithOnlyACookieStoreShareTheDefaultConnections) {
  struct Case {
    const char *name;
    bool verify_ssl;
    // Sent with a cancel flag, as every send of the window is.
    bool watched;
    int connections;
  };
  for (const Case c : {Case{"default settings", true, false, 1},
                       Case{"default settings with a cancel flag", true, true, 1},
                       Case{"no certificate checks", false, false, 3},
                       Case{"no certificate checks with a cancel flag", false, true, 3}}) {
    KeepAliveServer server;
    RequestSettings settings;
    settings.verify_ssl = c.verify_ssl;
    std::atomic<bool> cancel{false};
    SendOptions options;
    if (c.watched)
      options.cancel = &cancel;
    for (int i = 0; i < 3; ++i) {
      auto client = HttpClient::build(settings, jar_from_cookie_lines({}));
      ASSERT_TRUE(client);
      auto r = client->send({"GET", server.url(), {}, std::nullopt, 5}, options);
      ASSERT_TRUE(r) << c.name << ": " << r.error().message;
      EXPECT_EQ(r->body, "ok") << c.name;
    }
    EXPECT_EQ(server.accepted(), c.connections) << c.name;
  }
}

// One thread's watched sends share what the thread keeps for them: a send cancelled between
// two others closes only its own connection, and the next send goes out on the kept one.
TEST(HttpClient, AWatchedSendAfterACancelledOneKeepsItsConnection) {
  KeepAliveServer server;
  support::SilentServer silent;
  std::atomic<bool> cancel{false};
  SendOptions options;
  options.cancel = &cancel;
  auto sent = std::async(std::launch::async, [&] {
    std::vector<std::string> outcomes;
    auto send = [&](const std::string &url) {
      auto r = HttpClient::default_client().send({"GET", url, {}, std::nullopt, 10}, options);
      outcomes.push_back(r ? r->body : r.error().message);
    };
    send(server.url());
    send(silent.url("/wait"));
    cancel = false;
    send(server.url());
    send(server.url());
    return outcomes;
  });
  ASSERT_TRUE(silent.wait_for_request(std::chrono::seconds(10)));
  cancel = true;
  EXPECT_TRUE(silent.wait_for_close(std::chrono::seconds(10)));
  EXPECT_EQ(sent.get(), (std::vector<std::string>{"ok", "The request was cancelled.", "ok", "ok"}));
  EXPECT_EQ(server.accepted(), 1);
}

// A server that promises 100 bytes, sends 3 and hangs up.
TEST(HttpClient, ServerClosingMidBody) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
  listen(fd, 1);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
  std::thread server([fd] {
    int c = accept(fd, nullptr, nullptr);
    char buf[4096];
    [[maybe_unused]] auto n = read(c, buf, sizeof buf);
    const char reply[] = "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc";
    [[maybe_unused]] auto w = write(c, reply, sizeof reply - 1);
    close(c);
  });
  auto r = HttpClient::default_client().send(
      {"GET",
       "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/",
       {},
       std::nullopt,
       5});
  server.join();
  close(fd);
  ASSERT_FALSE(r);
  EXPECT_NE(r.error().message.find("closed before the whole response arrived"), std::string::npos)
      << r.error();
}

TEST(HttpClient, HttpsCertificatesAndHttp2) {
  auto &nginx = support::NginxPeer::shared();
  auto checked = HttpClient::default_client().send(
      {"GET", nginx.https_url("/index.html"), {}, std::nullopt, 10});
  ASSERT_FALSE(checked);
  EXPECT_NE(checked.error().message.find("Turn off certificate checks"), std::string::npos)
      << checked.error();

  RequestSettings unchecked;
  unchecked.verify_ssl = false;
  auto r = send_ok(client_with(unchecked),
                   {"GET", nginx.https_url("/index.html"), {}, std::nullopt, 10});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.http_version, "2");
  EXPECT_EQ(r.body, "hello from nginx\n");
  // Plain HTTP stays on HTTP/1.1.
  EXPECT_EQ(send_ok(HttpClient::default_client(),
                    {"GET", nginx.http_url("/index.html"), {}, std::nullopt, 10})
                .http_version,
            "1.1");
}

TEST(HttpClient, ThroughAProxy) {
  auto proxy = support::TinyproxyPeer::start();
  for (const std::string &setting :
       {proxy->url(), proxy->url().substr(7)}) { // with and without scheme
    RequestSettings s;
    s.proxy_url = setting;
    auto r =
        send_ok(client_with(s), {"GET", client_httpbin().url("/headers"), {}, std::nullopt, 10});
    ASSERT_EQ(r.status, 200) << setting;
  }
  EXPECT_NE(proxy->log().find("Established connection to host \"127.0.0.1\""), std::string::npos)
      << proxy->log();
}

// With no proxy of its own and none in the environment, a send takes the desktop's. In a
// process of its own: the desktop's settings are read once, at the first send.
TEST(HttpClient, WithoutAProxyOfItsOwnASendTakesTheDesktops) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        const bool through = [] {
          auto proxy = support::TinyproxyPeer::start();
          support::TempDir home;
          support::write_text_file(
              home.path() / "glib-2.0/settings/keyfile",
              "[system/proxy]\nmode='manual'\nignore-hosts=@as []\n\n[system/proxy/http]\n"
              "host='127.0.0.1'\nport=" +
                  proxy->url().substr(proxy->url().rfind(':') + 1) + "\n");
          for (const char *name :
               {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
            unsetenv(name);
          setenv("XDG_CONFIG_HOME", home.path().c_str(), 1);
          setenv("GSETTINGS_BACKEND", "keyfile", 1);
          setenv("DESKTOP_SESSION", "gnome", 1);
          auto r =
              client_with({}).send({"GET", client_httpbin().url("/headers"), {}, std::nullopt, 10});
          return r && r->status == 200 &&
                 proxy->log().find("Established connection to host \"127.0.0.1\"") !=
                     std::string::npos;
        }();
        std::exit(through ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A proxy that refuses the connection is named, not the server behind it.
TEST(HttpClient, ARefusingProxyIsNamed) {
  const std::string closed = std::to_string(support::free_port());
  RequestSettings s;
  s.proxy_url = "http://user:pw@127.0.0.1:" + closed;
  auto r = client_with(s).send({"GET", client_httpbin().url("/get"), {}, std::nullopt, 10});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().message,
            "Could not connect to the proxy 127.0.0.1:" + closed +
                ": the connection was refused or the proxy is unreachable. Check the proxy "
                "setting.");
}

} // namespace
} // namespace selvor::transport

namespace selvor::transport {
namespace {

TEST(HttpClient, OnlyHttpAndHttpsAreSentOrFollowed) {
  auto client = HttpClient::default_client();
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {"file:///etc/hostname", "Unsupported URL scheme \"file\": only http and https can be sent"},
      {"dict://127.0.0.1:1/x", "Unsupported URL scheme \"dict\": only http and https can be sent"},
      {client_httpbin().url("/redirect-to?url=file%3A%2F%2F%2Fetc%2Fhostname"),
       "Unsupported URL scheme \"file\": only http and https can be sent"},
  };
  for (const auto &c : cases) {
    auto r = client.send({"GET", c.url, {}, std::nullopt, 0});
    ASSERT_FALSE(r) << c.url;
    EXPECT_EQ(r.error().message, c.error);
  }
}

// The sink sees only the final response: redirect hops stay out of it.
TEST(HttpClient, ASinkReceivesTheFinalHeadThenTheBody) {
  struct Recorder : ResponseSink {
    std::vector<std::uint16_t> heads;
    std::string body;
    void head(std::uint16_t status,
              const std::vector<std::pair<std::string, std::string>> &) override {
      heads.push_back(status);
    }
    bool chunk(std::string_view bytes) override {
      body += bytes;
      return true;
    }
  } sink;
  SendOptions options;
  options.sink = &sink;
  auto r = HttpClient::default_client().send(
      {"GET",
       client_httpbin().url("/redirect-to?url=%2Fbytes%2F100000&status_code=302"),
       {},
       {},
       0},
      options);
  ASSERT_TRUE(r) << r.error();
  EXPECT_TRUE(r->streamed);
  EXPECT_TRUE(r->body.empty());
  EXPECT_EQ(sink.heads, std::vector<std::uint16_t>{200});
  EXPECT_EQ(sink.body.size(), 100000u);
}

} // namespace
} // namespace selvor::transport

namespace selvor::transport {
namespace {

// A loopback server that answers each connection, one after another, with `head` and the
// first `sent` bytes of `body`, then hangs up, or with `hold` keeps the connection open. The
// head and the body's first bytes go out alone: a client reading all that has come finds the
// rest still on its way, as from a server that reads the body from its disk.
class LargeBodyServer {
public:
  LargeBodyServer(const std::string &head, const std::string &body, std::size_t sent, bool hold)
      : reply_(head + body.substr(0, sent)), first_(std::min(reply_.size(), head.size() + 65536)),
        hold_(hold), listener_(listen_on_loopback(port_, "the large-body server")) {
    thread_ = std::thread([this] { serve(); });
  }
  ~LargeBodyServer() {
    stop_ = true;
    thread_.join();
    close(listener_);
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/large"; }
  int accepted() const { return accepted_; }

private:
  void serve() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0)
        continue;
      const int c = accept(listener_, nullptr, nullptr);
      // Beside other tests a stray client can take a port reused from them: one that never
      // asks is not counted, and a read that waits on it ends.
      const timeval wait{5, 0};
      setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const auto n = read(c, buf, sizeof buf);
        if (n <= 0)
          break;
        request.append(buf, static_cast<std::size_t>(n));
      }
      if (request.find(" /large") == std::string::npos) {
        close(c);
        continue;
      }
      ++accepted_;
      for (std::size_t at = 0; at < reply_.size();) {
        const std::size_t until = at < first_ ? first_ : reply_.size();
        // A client that ends early must not end the test with SIGPIPE.
        const auto n = ::send(c, reply_.data() + at, until - at, MSG_NOSIGNAL);
        if (n <= 0)
          break;
        at += static_cast<std::size_t>(n);
        if (at == first_)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      while (hold_ && !stop_)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      close(c);
    }
  }
  std::string reply_;
  std::size_t first_;
  bool hold_;
  int port_ = 0; // set by the listener's making, so made first
  int listener_ = -1;
  std::atomic<bool> stop_ = false;
  std::atomic<int> accepted_ = 0;
  std::thread thread_;
};

// Keeps the body as it comes, and raises the cancel flag once `cancel_after` bytes are in.
struct KeepingSink : ResponseSink {
  std::uint64_t cancel_after = UINT64_MAX;
  std::atomic<bool> *cancel = nullptr;
  std::string body;
  void head(std::uint16_t, const std::vector<std::pair<std::string, std::string>> &) override {}
  bool chunk(std::string_view bytes) override {
    body += bytes;
    if (cancel && body.size() >= cancel_after)
      *cancel = true;
    return true;
  }
};

// A large body streamed into a sink keeps every byte in place and the library's checks: the
// announced length, the cancel flag, the stall clock, chunks, a HEAD's announced length.
TEST(HttpClient, ALargeStreamedBodyKeepsTheLibrarysChecks) {
  std::string body(20u << 20, '\0');
  std::uint32_t x = 2463534242u; // bytes that show any byte out of place
  for (char &c : body) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  const std::string plain = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) +
                            "\r\nContent-Type: application/octet-stream\r\n\r\n";
  std::string chunked_body;
  for (std::size_t at = 0; at < body.size(); at += 1u << 20)
    chunked_body += fmt::format("{:x}\r\n", std::min<std::size_t>(1u << 20, body.size() - at)) +
                    body.substr(at, 1u << 20) + "\r\n";
  chunked_body += "0\r\n\r\n";
  struct Case {
    std::string name, head, served;
    std::size_t sent;
    bool hold, cancel;
    std::string method;
    std::string error; // empty: the exchange succeeds with the whole body
  } cases[] = {
      {"whole", plain, body, body.size(), false, false, "GET", ""},
      {"closed early", plain, body, 18u << 20, false, false, "GET",
       "closed before the whole response arrived"},
      {"stalled", plain, body, 18u << 20, true, false, "GET", "timed out after 1 second"},
      {"cancelled", plain, body, body.size(), true, true, "GET", "The request was cancelled."},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", chunked_body,
       chunked_body.size(), false, false, "GET", ""},
      {"HEAD", plain, body, 0, true, false, "HEAD", ""},
  };
  for (const Case &c : cases) {
    LargeBodyServer server(c.head, c.served, c.sent, c.hold);
    std::atomic<bool> cancel{false};
    KeepingSink sink;
    if (c.cancel) {
      sink.cancel = &cancel;
      sink.cancel_after = 5u << 20;
    }
    SendOptions options;
    options.cancel = &cancel;
    options.sink = &sink;
    HttpRequest request{c.method, server.url(), {}, std::nullopt, 0};
    request.stall_timeout_secs = 1;
    auto r = HttpClient::default_client().send(request, options);
    if (!c.error.empty()) {
      ASSERT_FALSE(r) << c.name;
      EXPECT_NE(r.error().message.find(c.error), std::string::npos) << c.name << ": " << r.error();
      EXPECT_FALSE(sink.body.empty()) << c.name;
      continue;
    }
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(r->status, 200) << c.name;
    const std::string expected = c.method == "HEAD" ? "" : body;
    EXPECT_TRUE(sink.body == expected) << c.name << ": " << sink.body.size() << " bytes";
  }
}

// A request or response past one of the library's bounds is told by that bound, not as memory
// running out or the connection closing.
TEST(HttpClient, AHeadPastItsLimitNamesTheLimit) {
  std::string many;
  for (int i = 0; i < 310; ++i)
    many += fmt::format("X-Header-{}: {}\r\n", i, std::string(1000, 'a'));
  LargeBodyServer big_head("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n" + many + "\r\n", "ok", 2,
                           false);
  auto headers = HttpClient::default_client().send({"GET", big_head.url(), {}, std::nullopt, 5});
  ASSERT_FALSE(headers);
  EXPECT_NE(headers.error().message.find("The response headers from 127.0.0.1:"), std::string::npos)
      << headers.error();
  EXPECT_NE(headers.error().message.find("more than the limit of 307200 bytes (300 KB)"),
            std::string::npos)
      << headers.error();

  // One header line has a bound of its own: a line just under it arrives, one at it is told.
  for (const std::size_t value : {std::size_t{102300}, std::size_t{102400}}) {
    LargeBodyServer one_big(
        "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Big: " + std::string(value, 'a') + "\r\n\r\n",
        "ok", 2, false);
    auto got = HttpClient::default_client().send({"GET", one_big.url(), {}, std::nullopt, 5});
    if (value < 102400) {
      ASSERT_TRUE(got) << got.error();
      EXPECT_EQ(got->status, 200);
      continue;
    }
    ASSERT_FALSE(got);
    const std::string url = one_big.url();
    EXPECT_EQ(got.error().message, "A response header from " + url.substr(7, url.rfind('/') - 7) +
                                       " is longer than the limit of 102400 bytes (100 KB) for "
                                       "one header.");
  }

  LargeBodyServer plain("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\n", "ok", 2, false);
  const std::string base = plain.url() + "?q=";
  const std::string longest = base + std::string(1048502 - base.size(), 'a');
  auto sent = HttpClient::default_client().send({"GET", longest, {}, std::nullopt, 5});
  ASSERT_TRUE(sent) << sent.error();
  EXPECT_EQ(sent->status, 200);
  auto refused = HttpClient::default_client().send({"GET", longest + "a", {}, std::nullopt, 5});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message,
            "The request was not sent: its URL (1048503 characters) and headers (0 bytes) with "
            "the lines added to them pass the limit of 1048576 bytes (1 MB) for the start of a "
            "request.");
  EXPECT_EQ(plain.accepted(), 1);
}

} // namespace
} // namespace selvor::transport
