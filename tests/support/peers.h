#pragma once

#include "support/process.h"

#include <memory>
#include <string>
#include <vector>

// Real servers for the HTTP tests, each started on free loopback ports and stopped with
// its object. A peer that cannot start throws std::runtime_error with the reason, so the
// test fails loudly.
namespace support {

// httpbin under gunicorn.
class HttpbinPeer {
public:
  static std::unique_ptr<HttpbinPeer> start();
  // The one peer of this test process, started on first use.
  static HttpbinPeer &shared();
  std::string url(const std::string &path) const; // "http://127.0.0.1:PORT" + path
  int port() const { return port_; }

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

// nginx serving files from www() over HTTP and over HTTPS with HTTP/2, with a
// self-signed certificate for "localhost" and 127.0.0.1 made at start.
class NginxPeer {
public:
  static std::unique_ptr<NginxPeer> start();
  static NginxPeer &shared();
  std::string http_url(const std::string &path) const;
  std::string https_url(const std::string &path) const;
  std::filesystem::path www() const { return dir_.path() / "www"; }
  std::filesystem::path certificate() const { return dir_.path() / "cert.pem"; }

private:
  TempDir dir_;
  ChildProcess process_;
  int http_port_ = 0;
  int https_port_ = 0;
};

// nginx over HTTPS (HTTP/2) under the caller's host names, with a certificate signed by a test
// authority that openssl makes at start; a client trusts the peer through `authority()`. Names
// under ".localhost" reach loopback. `locations` are nginx blocks of the one server; every
// request is logged to `access_log()` as "HOST URI STATUS USER-AGENT".
class NginxTlsPeer {
public:
  static std::unique_ptr<NginxTlsPeer> start(const std::vector<std::string> &names,
                                             const std::string &locations = "");
  std::string url(const std::string &host, const std::string &path) const;
  int port() const { return port_; }
  std::filesystem::path www() const { return dir_.path() / "www"; }
  std::filesystem::path authority() const { return dir_.path() / "ca.pem"; }
  std::vector<std::string> access_log() const;

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

// tinyproxy, an HTTP proxy that forwards to loopback servers.
class TinyproxyPeer {
public:
  static std::unique_ptr<TinyproxyPeer> start();
  std::string url() const; // "http://127.0.0.1:PORT"
  std::string log() const;

private:
  TempDir dir_;
  ChildProcess process_;
  int port_ = 0;
};

} // namespace support
