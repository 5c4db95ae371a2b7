/*
 * Runs real HTTP servers and a proxy as child processes for tests, each on free local ports with
 * its files in a temporary folder of its own. Each start() writes the configuration and
 * certificates first, then spawns the server and hands the peer out only once its ports answer. A
 * failed step throws with the tool's log in the message. httpbin and the plain nginx also offer
 * shared(), one instance for the whole process, while the TLS peer and the proxy are started anew
 * by each caller.
 */
#include "support/peers.h"

#include <fmt/format.h>

#include <stdexcept>

namespace support {
namespace {

using namespace std::chrono_literals;

void wait_or_throw(const char *what, ChildProcess &process, int port,
                   const std::filesystem::path &log) {
  if (wait_for_port(port, 20s))
    return;
  // Checked only after the wait has run out, so that the message can tell a server that hangs ("no
  // answer") from one that quit ("it exited"), for instance over a bad configuration.
  bool alive = process.running();
  throw std::runtime_error(fmt::format("{} did not start on port {} ({}); its log:\n{}", what, port,
                                       alive ? "no answer" : "it exited", read_text_file(log)));
}

// What every nginx of the tests runs with: one worker in the foreground, its pid, log and
// temporary files in the peer's folder.
std::string nginx_head(const std::filesystem::path &dir) {
  return fmt::format("worker_processes 1;\ndaemon off;\npid {0}/nginx.pid;\n"
                     "error_log {0}/error.log info;\nevents {{ worker_connections 256; }}",
                     dir.string());
}
// Without these lines nginx falls back to the folders compiled into it, outside the peer's own.
// With the peer in /tmp/x the first line is "  client_body_temp_path /tmp/x/temp/client_body;".
// The callers create temp beforehand.
std::string nginx_temp_paths(const std::filesystem::path &dir) {
  std::string lines;
  for (const char *kind : {"client_body", "proxy", "fastcgi", "uwsgi", "scgi"})
    lines += fmt::format("  {}_temp_path {}/{};\n", kind, (dir / "temp").string(), kind);
  return lines;
}

} // namespace

std::unique_ptr<HttpbinPeer> HttpbinPeer::start() {
  // NOLINTNEXTLINE(modernize-make-unique): the constructor is private, for start() alone.
  auto peer = std::unique_ptr<HttpbinPeer>(new HttpbinPeer);
  peer->port_ = free_port();
  auto log = peer->dir_.path() / "gunicorn.log";
  // Debian's gunicorn runs on Debian's python, which has httpbin.
  peer->process_ = ChildProcess::spawn(
      {"/usr/bin/gunicorn", "--bind", fmt::format("127.0.0.1:{}", peer->port_), "--workers", "2",
       "--threads", "8", "--worker-class", "gthread", "--timeout", "120", "httpbin:app"},
      log, peer->dir_.path());
  wait_or_throw("httpbin", peer->process_, peer->port_, log);
  return peer;
}

HttpbinPeer &HttpbinPeer::shared() {
  // A function-local static starts the server on the first call, and concurrent first calls wait
  // for it. If start() throws, nothing is stored and the next call tries again.
  static std::unique_ptr<HttpbinPeer> peer = start();
  return *peer;
}

// The path must begin with a slash, because it is joined directly to the port.
std::string HttpbinPeer::url(const std::string &path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

std::unique_ptr<NginxPeer> NginxPeer::start() {
  // NOLINTNEXTLINE(modernize-make-unique): the constructor is private, for start() alone.
  auto peer = std::unique_ptr<NginxPeer>(new NginxPeer);
  const auto &d = peer->dir_.path();
  std::filesystem::create_directories(d / "www");
  std::filesystem::create_directories(d / "temp");
  write_text_file(d / "www" / "index.html", "hello from nginx\n");

  auto openssl_log = d / "openssl.log";
  auto openssl = ChildProcess::spawn({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes",
                                      "-days", "2", "-subj", "/CN=localhost", "-addext",
                                      "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout",
                                      (d / "key.pem").string(), "-out", (d / "cert.pem").string()},
                                     openssl_log);
  if (openssl.wait() != 0)
    throw std::runtime_error("openssl could not make a certificate:\n" +
                             read_text_file(openssl_log));

  peer->http_port_ = free_port();
  peer->https_port_ = free_port();
  // The /slow/ limits send the first 4 KB at full speed and the rest at 256 KB a second, so a 516
  // KB file under www/slow takes about two seconds.
  write_text_file(d / "nginx.conf",
                  fmt::format(R"(
{head}
http {{
  access_log off;
{temp}
  keepalive_requests 100000;
  server {{
    listen 127.0.0.1:{http};
    root {dir}/www;
    # Paced answers for tests that watch a body arrive.
    location /slow/ {{
      limit_rate 256k;
      limit_rate_after 4k;
    }}
  }}
  server {{
    listen 127.0.0.1:{https} ssl http2;
    ssl_certificate {dir}/cert.pem;
    ssl_certificate_key {dir}/key.pem;
    root {dir}/www;
  }}
}}
)",
                              fmt::arg("dir", d.string()), fmt::arg("head", nginx_head(d)),
                              fmt::arg("temp", nginx_temp_paths(d)),
                              fmt::arg("http", peer->http_port_),
                              fmt::arg("https", peer->https_port_)));
  auto log = d / "nginx.log";
  peer->process_ = ChildProcess::spawn(
      {"/usr/sbin/nginx", "-p", d.string(), "-c", (d / "nginx.conf").string()}, log);
  wait_or_throw("nginx", peer->process_, peer->http_port_, log);
  // One nginx serves both ports, but each is checked, so neither URL is handed out before it
  // works.
  wait_or_throw("nginx (HTTPS)", peer->process_, peer->https_port_, log);
  return peer;
}

NginxPeer &NginxPeer::shared() {
  // Started once on first use, like HttpbinPeer::shared(). Its callers share one www folder.
  static std::unique_ptr<NginxPeer> peer = start();
  return *peer;
}

std::string NginxPeer::http_url(const std::string &path) const {
  return fmt::format("http://127.0.0.1:{}{}", http_port_, path);
}

std::string NginxPeer::https_url(const std::string &path) const {
  return fmt::format("https://127.0.0.1:{}{}", https_port_, path);
}

namespace {

void run_openssl(const std::vector<std::string> &args, const std::filesystem::path &log) {
  auto child = ChildProcess::spawn(args, log);
  if (child.wait() != 0)
    throw std::runtime_error("openssl could not make the test certificates:\n" +
                             read_text_file(log));
}

} // namespace

std::unique_ptr<NginxTlsPeer> NginxTlsPeer::start(const std::vector<std::string> &names,
                                                  const std::string &locations) {
  // names.front() below needs an element, and a certificate without names would match no host.
  if (names.empty())
    throw std::runtime_error("NginxTlsPeer needs at least one host name");
  // NOLINTNEXTLINE(modernize-make-unique): the constructor is private, for start() alone.
  auto peer = std::unique_ptr<NginxTlsPeer>(new NginxTlsPeer);
  const auto &d = peer->dir_.path();
  std::filesystem::create_directories(d / "www");
  std::filesystem::create_directories(d / "temp");
  const auto log = d / "openssl.log";
  const auto p = [&](const char *name) { return (d / name).string(); };
  run_openssl({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
               "/CN=Selvor Test Authority", "-addext", "basicConstraints=critical,CA:TRUE",
               "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-keyout", p("ca-key.pem"),
               "-out", p("ca.pem")},
              log);
  run_openssl({"openssl", "req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=" + names.front(),
               "-keyout", p("key.pem"), "-out", p("server.csr")},
              log);
  std::string alt = "subjectAltName=";
  // The comma goes before every name but the first: a.test and b.test give
  // "subjectAltName=DNS:a.test,DNS:b.test".
  for (std::size_t i = 0; i < names.size(); ++i)
    alt += (i ? ",DNS:" : "DNS:") + names[i];
  // Signing a request does not copy its extensions by default, so they are handed to the x509 step
  // in this file.
  write_text_file(d / "server.ext", alt + "\nbasicConstraints=CA:FALSE\n"
                                          "keyUsage=digitalSignature,keyEncipherment\n"
                                          "extendedKeyUsage=serverAuth\n");
  // A fixed serial number spares openssl a serial file; the authority signs just this one
  // certificate.
  run_openssl({"openssl", "x509", "-req", "-in", p("server.csr"), "-CA", p("ca.pem"), "-CAkey",
               p("ca-key.pem"), "-set_serial", "1", "-days", "2", "-extfile", p("server.ext"),
               "-out", p("cert.pem")},
              log);

  peer->port_ = free_port();
  // The locations text is inserted as an argument, so its braces are not read as format fields and
  // callers write them singly. The log format puts host, request URI, status and user agent on
  // each line, which access_log() returns to the tests.
  write_text_file(d / "nginx.conf",
                  fmt::format(R"(
{head}
http {{
  log_format hosts '$host $request_uri $status $http_user_agent';
  access_log {dir}/access.log hosts;
{temp}
  types {{
    image/png png;
    image/svg+xml svg;
    application/json json;
    text/html html;
  }}
  server {{
    listen 127.0.0.1:{port} ssl http2;
    server_name _;
    ssl_certificate {dir}/cert.pem;
    ssl_certificate_key {dir}/key.pem;
    root {dir}/www;
{locations}
  }}
}}
)",
                              fmt::arg("dir", d.string()), fmt::arg("head", nginx_head(d)),
                              fmt::arg("temp", nginx_temp_paths(d)), fmt::arg("port", peer->port_),
                              fmt::arg("locations", locations)));
  auto nginx_log = d / "nginx.log";
  peer->process_ = ChildProcess::spawn(
      {"/usr/sbin/nginx", "-p", d.string(), "-c", (d / "nginx.conf").string()}, nginx_log);
  wait_or_throw("nginx (TLS)", peer->process_, peer->port_, nginx_log);
  return peer;
}

std::string NginxTlsPeer::url(const std::string &host, const std::string &path) const {
  return fmt::format("https://{}:{}{}", host, port_, path);
}

std::vector<std::string> NginxTlsPeer::access_log() const {
  std::vector<std::string> lines;
  std::string text;
  std::error_code ec;
  // A log that does not exist yet counts as no requests, not as an error.
  if (std::filesystem::exists(dir_.path() / "access.log", ec))
    text = read_text_file(dir_.path() / "access.log");
  std::size_t start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    // A last line without a newline is still returned. "a\nb" and "a\nb\n" both give two lines,
    // while an empty line in the middle is kept as an empty string.
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::unique_ptr<TinyproxyPeer> TinyproxyPeer::start() {
  // NOLINTNEXTLINE(modernize-make-unique): the constructor is private, for start() alone.
  auto peer = std::unique_ptr<TinyproxyPeer>(new TinyproxyPeer);
  const auto &d = peer->dir_.path();
  peer->port_ = free_port();
  write_text_file(d / "tinyproxy.conf",
                  fmt::format(R"(User nobody
Group nogroup
Port {port}
Listen 127.0.0.1
Timeout 60
Allow 127.0.0.1
MaxClients 20
LogLevel Info
LogFile "{dir}/tinyproxy.log"
PidFile "{dir}/tinyproxy.pid"
)",
                              fmt::arg("port", peer->port_), fmt::arg("dir", d.string())));
  // The log file must exist and be writable once the proxy drops to "nobody".
  write_text_file(d / "tinyproxy.log", "");
  // Opening the log file alone is not enough: "nobody" must also be able to pass through the
  // folder that holds it. Both modes are set before the proxy starts.
  std::filesystem::permissions(d, std::filesystem::perms::all);
  std::filesystem::permissions(d / "tinyproxy.log", std::filesystem::perms::all);
  auto log = d / "stderr.log";
  // -d keeps tinyproxy in the foreground, so process_ stands for the proxy itself and
  // wait_or_throw can tell whether it exited.
  peer->process_ =
      ChildProcess::spawn({"/usr/bin/tinyproxy", "-d", "-c", (d / "tinyproxy.conf").string()}, log);
  wait_or_throw("tinyproxy", peer->process_, peer->port_, log);
  return peer;
}

std::string TinyproxyPeer::url() const { return fmt::format("http://127.0.0.1:{}", port_); }

// Reads the proxy's own log, not stderr.log, which holds what the process printed and is quoted
// when the start fails.
std::string TinyproxyPeer::log() const { return read_text_file(dir_.path() / "tinyproxy.log"); }

} // namespace support
