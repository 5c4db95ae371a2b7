#include "core/transport/http_client.h"

#include "core/transport/curl_share.h"
#include "core/transport/http_token.h"
#include "domain/text/ascii.h"
#include "domain/text/blank.h"
#include "platform/environment.h"
#include "platform/system_proxy.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace selvor::transport {
namespace {

using Clock = std::chrono::steady_clock;

// The curl calls a send makes, bound once from the library the first send opens.
struct CurlCalls {
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_perform) easy_perform;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_cleanup) multi_cleanup;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_fdset) multi_fdset;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_url) url;
  decltype(&::curl_url_cleanup) url_cleanup;
  decltype(&::curl_url_get) url_get;
  decltype(&::curl_url_set) url_set;
  decltype(&::curl_url_strerror) url_strerror;
  decltype(&::curl_free) free;
};

std::expected<CurlCalls, Error> bind_curl_calls() {
  auto found = curl_library();
  if (!found)
    return std::unexpected(std::move(found.error()));
  const platform::SharedLibrary &l = **found;
  CurlCalls c{};
  for (auto bound : {l.bind(c.easy_init, "curl_easy_init"),
                     l.bind(c.easy_cleanup, "curl_easy_cleanup"),
                     l.bind(c.easy_setopt, "curl_easy_setopt"),
                     l.bind(c.easy_perform, "curl_easy_perform"),
                     l.bind(c.easy_getinfo, "curl_easy_getinfo"),
                     l.bind(c.easy_strerror, "curl_easy_strerror"),
                     l.bind(c.multi_init, "curl_multi_init"),
                     l.bind(c.multi_cleanup, "curl_multi_cleanup"),
                     l.bind(c.multi_add_handle, "curl_multi_add_handle"),
                     l.bind(c.multi_remove_handle, "curl_multi_remove_handle"),
                     l.bind(c.multi_perform, "curl_multi_perform"),
                     l.bind(c.multi_poll, "curl_multi_poll"),
                     l.bind(c.multi_info_read, "curl_multi_info_read"),
                     l.bind(c.multi_fdset, "curl_multi_fdset"),
                     l.bind(c.slist_append, "curl_slist_append"),
                     l.bind(c.slist_free_all, "curl_slist_free_all"),
                     l.bind(c.url, "curl_url"),
                     l.bind(c.url_cleanup, "curl_url_cleanup"),
                     l.bind(c.url_get, "curl_url_get"),
                     l.bind(c.url_set, "curl_url_set"),
                     l.bind(c.url_strerror, "curl_url_strerror"),
                     l.bind(c.free, "curl_free")})
    if (!bound)
      return std::unexpected(std::move(bound.error()));
  return c;
}

const std::expected<CurlCalls, Error> &curl_calls() {
  static const std::expected<CurlCalls, Error> calls = bind_curl_calls();
  return calls;
}

// The bound calls, for the helpers below: reached only through `build` and `send`, which
// return the library's message before anything here runs without it.
const CurlCalls &curl() { return *curl_calls(); }

// Header values are trimmed of spaces, tabs and line ends.
// Blanks around header parts and settings; no vertical tab or form feed.
constexpr std::string_view http_blanks = " \t\r\n";

struct CurlUrl {
  CURLU *h = curl().url();
  ~CurlUrl() { curl().url_cleanup(h); }
  CurlUrl() = default;
  CurlUrl(const CurlUrl &) = delete;
  CurlUrl &operator=(const CurlUrl &) = delete;
  std::optional<std::string> part(CURLUPart which) const {
    char *out = nullptr;
    if (curl().url_get(h, which, &out, 0) != CURLUE_OK)
      return std::nullopt;
    std::string s(out);
    curl().free(out);
    return s;
  }
};

// scheme://host:port of a URL, for telling whether a redirect leaves the origin.
std::string origin_of(const std::string &url) {
  CurlUrl u;
  if (curl().url_set(u.h, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return url;
  char *port = nullptr;
  std::string p;
  if (curl().url_get(u.h, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK) {
    p = port;
    curl().free(port);
  }
  return ascii_lower(u.part(CURLUPART_SCHEME).value_or("")) + "://" +
         ascii_lower(u.part(CURLUPART_HOST).value_or("")) + ":" + p;
}

std::optional<std::string> resolve_location(const std::string &base, std::string_view location) {
  CurlUrl u;
  if (curl().url_set(u.h, CURLUPART_URL, base.c_str(), 0) != CURLUE_OK)
    return std::nullopt;
  std::string loc(location);
  if (curl().url_set(u.h, CURLUPART_URL, loc.c_str(), CURLU_URLENCODE) != CURLUE_OK)
    return std::nullopt;
  return u.part(CURLUPART_URL);
}

// Other schemes would read local files or speak other protocols.
std::optional<std::string> refused_scheme(std::string_view url) {
  std::size_t sep = url.find("://");
  if (sep == std::string_view::npos)
    return std::nullopt; // read as http
  std::string scheme = ascii_lower(trim_ascii(url.substr(0, sep), http_blanks));
  if (scheme == "http" || scheme == "https")
    return std::nullopt;
  return "Unsupported URL scheme \"" + scheme + "\": only http and https can be sent";
}

std::string host_of(const std::string &url) {
  CurlUrl u;
  if (curl().url_set(u.h, CURLUPART_URL, url.c_str(), CURLU_GUESS_SCHEME) != CURLUE_OK)
    return url;
  std::string host = u.part(CURLUPART_HOST).value_or(url);
  if (auto port = u.part(CURLUPART_PORT))
    host += ":" + *port;
  return host;
}

// Headers that belong to the origin they were written or signed for.
bool is_origin_bound(std::string_view name) {
  static constexpr std::string_view names[] = {
      "authorization",        "proxy-authorization",  "cookie", "x-amz-date",
      "x-amz-security-token", "x-amz-content-sha256", "x-wsse"};
  for (auto n : names)
    if (iequals_ascii(name, n))
      return true;
  return false;
}

struct Transfer {
  HeaderList headers;
  std::string status_line_version;
  std::string body;
  std::uint64_t max_body = 0;
  bool too_large = false;
  // A status line arrived: a failure after it is one of the response's head.
  bool head_begun = false;
  const std::atomic<bool> *cancel = nullptr;
  CURL *handle = nullptr;
  const std::string *url = nullptr;
  // Whether a redirect of this hop is followed, so its head is not the final one.
  bool may_follow = false;
  std::uint64_t received = 0;
  ResponseSink *sink = nullptr;
  bool streaming = false;
  // The last request head the library sent, as it went on the wire.
  std::string sent_head;
};

constexpr long streamed_read_bytes = 1L << 20;

// The variables the transfer library reads a proxy from itself. The program never sets them, so
// they are read once, not at every send.
bool proxy_variables_set() {
  static const bool set = [] {
    for (const char *name :
         {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      if (!platform::environment_value(name).value_or("").empty())
        return true;
    return false;
  }();
  return set;
}

bool followed_redirect(const Transfer &t, long status) {
  if (!t.may_follow)
    return false;
  if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308)
    return false;
  for (const auto &[name, value] : t.headers)
    if (name == "location")
      return resolve_location(*t.url, value).has_value();
  return false;
}

// Keeps the request head: a head after a whole one (a re-sent request) replaces it.
int on_debug(CURL *, curl_infotype type, char *data, std::size_t size, void *user) {
  if (type != CURLINFO_HEADER_OUT)
    return 0;
  auto *t = static_cast<Transfer *>(user);
  if (t->sent_head.ends_with("\r\n\r\n"))
    t->sent_head.clear();
  t->sent_head.append(data, size);
  return 0;
}

// The header lines of a request head, in order; the request line is left out.
HeaderList sent_header_lines(std::string_view head) {
  HeaderList out;
  bool first = true;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
    if (std::exchange(first, false))
      continue;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
      continue;
    out.emplace_back(std::string(line.substr(0, colon)),
                     std::string(trim_ascii(line.substr(colon + 1), http_blanks)));
  }
  return out;
}

std::size_t on_header(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<Transfer *>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // A new response head (after 1xx, or a new hop): start over.
    t->headers.clear();
    t->head_begun = true;
    return size * count;
  }
  if (t->sink && trim_ascii(line, http_blanks).empty()) {
    long status = 0;
    curl().easy_getinfo(t->handle, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 200 && !followed_redirect(*t, status)) {
      t->streaming = true;
      t->sink->head(static_cast<std::uint16_t>(status), t->headers);
    }
    return size * count;
  }
  std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && colon > 0)
    t->headers.emplace_back(ascii_lower(trim_ascii(line.substr(0, colon), http_blanks)),
                            std::string(trim_ascii(line.substr(colon + 1), http_blanks)));
  return size * count;
}

std::size_t on_body(char *data, std::size_t size, std::size_t count, void *user) {
  auto *t = static_cast<Transfer *>(user);
  std::size_t n = size * count;
  if (t->received + n > t->max_body) {
    t->too_large = true;
    return 0;
  }
  t->received += n;
  // Every byte comes through the library, which keeps its connection for the next send: reading
  // a large body past it saved under a tenth of the time and left a connection it no longer knew.
  if (t->streaming)
    return t->sink->chunk(std::string_view(data, n)) ? n : 0;
  if (t->body.capacity() == 0)
    t->body.reserve(65536);
  t->body.append(data, n);
  return n;
}

int on_progress(void *user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto *t = static_cast<Transfer *>(user);
  return t->cancel && t->cancel->load(std::memory_order_relaxed) ? 1 : 0;
}

std::string size_text(std::uint64_t bytes);

// `proxy` is the proxy the user set, empty without one.
std::string describe_error(CURLcode code, const char *detail, const std::string &url,
                           std::uint64_t timeout_secs, const std::string &proxy = {}) {
  std::string host = host_of(url);
  switch (code) {
  case CURLE_URL_MALFORMAT:
  case CURLE_UNSUPPORTED_PROTOCOL:
    return fmt::format("The URL \"{}\" is not valid: {}", url,
                       *detail ? detail : curl().easy_strerror(code));
  case CURLE_COULDNT_RESOLVE_HOST:
    return fmt::format("Could not find the host \"{}\": check the URL and the network.", host);
  case CURLE_COULDNT_RESOLVE_PROXY:
    return "Could not find the proxy host: check the proxy setting.";
  case CURLE_COULDNT_CONNECT:
    // Through a proxy the only connection made is to the proxy: the server was never reached.
    if (!proxy.empty())
      return fmt::format("Could not connect to the proxy {}: the connection was refused or the "
                         "proxy is unreachable. Check the proxy setting.",
                         host_of(proxy));
    return fmt::format("Could not connect to {}: the connection was refused or the host is "
                       "unreachable.",
                       host);
  case CURLE_OPERATION_TIMEDOUT:
    return fmt::format("The request timed out after {} second{}.", timeout_secs,
                       timeout_secs == 1 ? "" : "s");
  case CURLE_PEER_FAILED_VERIFICATION:
    return fmt::format("The certificate of {} could not be verified ({}). Turn off certificate "
                       "checks in the request's settings to send it anyway.",
                       host, *detail ? detail : "untrusted certificate");
  case CURLE_SSL_CONNECT_ERROR:
    return fmt::format("The secure connection to {} failed: {}", host,
                       *detail ? detail : curl().easy_strerror(code));
  case CURLE_PARTIAL_FILE:
  case CURLE_RECV_ERROR:
  case CURLE_GOT_NOTHING: {
    // The library ends a response whose head is past its bound as a failed read.
    unsigned long long got = 0, most = 0;
    if (std::sscanf(detail, "Too large response headers: %llu > %llu", &got, &most) == 2)
      return fmt::format("The response headers from {} take {} bytes, more than the limit of {} "
                         "bytes ({}).",
                         host, got, most, size_text(most));
    return fmt::format("The connection to {} closed before the whole response arrived.", host);
  }
  case CURLE_ABORTED_BY_CALLBACK:
    return "The request was cancelled.";
  default:
    return *detail ? std::string(detail) : std::string(curl().easy_strerror(code));
  }
}

// How long a transfer waits on its sockets before it looks at its cancel flag again: the
// library's own wait looks at the flag only every few hundred milliseconds.
constexpr int cancel_poll_ms = 20;

// Making a multi handle opens a socket pair and freeing it closes them: each sending thread
// keeps one for its watched transfers, one at a time. A transfer that finds it in use (a send
// made from another's callbacks) makes one of its own.
class WatchingMulti {
public:
  WatchingMulti() {
    thread_local Kept kept;
    if (!kept.busy) {
      if (!kept.multi)
        kept.multi = curl().multi_init();
      if (kept.multi) {
        kept_ = &kept;
        kept.busy = true;
        multi_ = kept.multi;
        return;
      }
    }
    multi_ = curl().multi_init();
  }
  WatchingMulti(const WatchingMulti &) = delete;
  WatchingMulti &operator=(const WatchingMulti &) = delete;
  ~WatchingMulti() {
    if (kept_)
      kept_->busy = false;
    else if (multi_)
      curl().multi_cleanup(multi_);
  }
  CURLM *get() const { return multi_; }

private:
  struct Kept {
    CURLM *multi = nullptr;
    bool busy = false;
    Kept() = default;
    Kept(const Kept &) = delete;
    Kept &operator=(const Kept &) = delete;
    ~Kept() {
      if (multi)
        curl().multi_cleanup(multi);
    }
  };
  Kept *kept_ = nullptr;
  CURLM *multi_ = nullptr;
};

// The transfer on a multi handle, so that a raised cancel flag ends it (and closes its
// connection) within one short wait.
CURLcode perform_watching(CURL *h, const Transfer &t) {
  const std::atomic<bool> *cancel = t.cancel;
  if (!cancel)
    return curl().easy_perform(h);
  WatchingMulti multi;
  if (!multi.get() || curl().multi_add_handle(multi.get(), h) != CURLM_OK)
    return curl().easy_perform(h);
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  while (!cancel->load(std::memory_order_relaxed)) {
    int running = 0;
    if (curl().multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
    if (running == 0) {
      result = CURLE_OK;
      int left = 0;
      while (const CURLMsg *m = curl().multi_info_read(multi.get(), &left))
        if (m->msg == CURLMSG_DONE)
          result = m->data.result;
      break;
    }
    if (curl().multi_poll(multi.get(), nullptr, 0, cancel_poll_ms, nullptr) != CURLM_OK) {
      result = CURLE_OUT_OF_MEMORY;
      break;
    }
  }
  // A transfer removed before its end closes its connection rather than keeping it.
  curl().multi_remove_handle(multi.get(), h);
  return result;
}

std::string size_text(std::uint64_t bytes) {
  if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0)
    return fmt::format("{} GB", bytes >> 30);
  if (bytes >= (1ull << 20))
    return fmt::format("{} MB", bytes >> 20);
  if (bytes >= (1ull << 10))
    return fmt::format("{} KB", bytes >> 10);
  return fmt::format("{} bytes", bytes);
}

// The library builds a request's first line and headers in a buffer of at most 1 MB and says
// only "Out of memory" past it; the lines it adds itself (Host, Accept) take the rest.
constexpr std::uint64_t request_head_limit = 1u << 20;
// The library's bound on one response header line (CURL_MAX_HTTP_HEADER).
constexpr std::uint64_t response_header_line_limit = 100u * 1024;
constexpr std::uint64_t request_head_near = request_head_limit - 4096;

std::uint64_t request_head_bytes(const std::string &method, const std::string &url,
                                 const HeaderList &headers) {
  std::uint64_t bytes = method.size() + url.size();
  for (const auto &[name, value] : headers)
    bytes += name.size() + value.size() + 4;
  return bytes;
}

} // namespace

struct HttpClient::State {
  bool is_default = false;
  bool follow_redirects = true;
  std::uint32_t max_redirects = 10;
  bool verify_ssl = true;
  std::string proxy;   // empty: the system's proxy settings
  std::string ca_file; // empty: the system's authorities
  std::shared_ptr<CookieStoreHooks> cookie_store;
  std::shared_ptr<CurlShare> share;
};

HttpClient HttpClient::default_client() {
  static const std::shared_ptr<State> state = [] {
    auto s = std::make_shared<State>();
    s->is_default = true;
    s->share = std::make_shared<CurlShare>();
    return s;
  }();
  return HttpClient(state);
}

std::expected<HttpClient, Error> HttpClient::build(const RequestSettings &settings,
                                                   std::shared_ptr<CookieStoreHooks> cookie_store,
                                                   std::string ca_file) {
  std::string_view proxy = trim_ascii(settings.proxy_url, http_blanks);
  const bool default_settings = settings.verify_ssl && settings.follow_redirects &&
                                settings.max_redirects == 10 && proxy.empty() && ca_file.empty();
  if (!cookie_store && default_settings)
    return default_client();
  if (const auto &calls = curl_calls(); !calls)
    return std::unexpected(calls.error());
  auto state = std::make_shared<State>();
  // Cookies go through the store's own hooks, never the connection: a client that differs
  // from the default only by its store keeps the default one's open connections, so a run's
  // requests to one host do not each connect anew.
  state->share = default_settings ? default_client().state_->share : std::make_shared<CurlShare>();
  state->follow_redirects = settings.follow_redirects && settings.max_redirects != 0;
  state->max_redirects = settings.max_redirects;
  state->verify_ssl = settings.verify_ssl;
  state->ca_file = std::move(ca_file);
  state->cookie_store = std::move(cookie_store);
  if (!proxy.empty()) {
    std::string text(proxy);
    CurlUrl u;
    CURLUcode rc = curl().url_set(u.h, CURLUPART_URL, text.c_str(), 0);
    if (rc != CURLUE_OK && text.find("://") == std::string::npos) {
      text = "http://" + text;
      rc = curl().url_set(u.h, CURLUPART_URL, text.c_str(), 0);
    }
    if (rc != CURLUE_OK)
      return std::unexpected(std::string("Invalid proxy URL: ") + curl().url_strerror(rc));
    state->proxy = text;
  }
  return HttpClient(state);
}

bool HttpClient::is_default() const { return state_->is_default; }

std::expected<HttpResponse, Error> HttpClient::send(const HttpRequest &request,
                                                    const SendOptions &options) const {
  if (const auto &calls = curl_calls(); !calls)
    return std::unexpected(calls.error());
  for (const auto &[name, value] : request.headers)
    if (auto problem = invalid_header(name, value))
      return std::unexpected(*problem);

  const auto start = Clock::now();
  std::string url = request.url;
  std::string method = request.method;
  std::optional<std::string> body = request.body;
  HeaderList headers = request.headers;
  const std::string first_origin = origin_of(url);
  HttpResponse response;

  for (std::uint32_t hop = 0;; ++hop) {
    std::unique_ptr<CURL, decltype(CurlCalls::easy_cleanup)> easy(curl().easy_init(),
                                                                  curl().easy_cleanup);
    if (!easy)
      return std::unexpected("The HTTP client could not start a request.");
    CURL *h = easy.get();
    char error[CURL_ERROR_SIZE] = {0};
    Transfer t;
    t.max_body = options.max_body_bytes;
    t.cancel = options.cancel;
    t.handle = h;
    t.url = &url;
    t.may_follow = state_->follow_redirects && hop < state_->max_redirects;
    t.sink = options.sink;
    if (auto refused = refused_scheme(url))
      return std::unexpected(*refused);
    // Without a proxy of its own a send takes the desktop's; the environment's variables come
    // first, read by the library itself with their NO_PROXY.
    std::string system_proxy;
    if (state_->proxy.empty() && !proxy_variables_set())
      system_proxy = platform::system_proxy_for(url);

    curl().easy_setopt(h, CURLOPT_URL, url.c_str());
    curl().easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(h, CURLOPT_SHARE, state_->share->handle());
    curl().easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl().easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl().easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl().easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl().easy_setopt(h, CURLOPT_SSL_VERIFYPEER, state_->verify_ssl ? 1L : 0L);
    curl().easy_setopt(h, CURLOPT_SSL_VERIFYHOST, state_->verify_ssl ? 2L : 0L);
    if (!state_->ca_file.empty())
      curl().easy_setopt(h, CURLOPT_CAINFO, state_->ca_file.c_str());
    if (!state_->proxy.empty()) {
      curl().easy_setopt(h, CURLOPT_PROXY, state_->proxy.c_str());
      // A proxy the user set is used for every host, whatever NO_PROXY says.
      curl().easy_setopt(h, CURLOPT_NOPROXY, "");
    } else if (!system_proxy.empty()) {
      curl().easy_setopt(h, CURLOPT_PROXY, system_proxy.c_str());
    }
    if (options.keep_sent_headers) {
      curl().easy_setopt(h, CURLOPT_DEBUGFUNCTION, on_debug);
      curl().easy_setopt(h, CURLOPT_DEBUGDATA, &t);
      curl().easy_setopt(h, CURLOPT_VERBOSE, 1L);
    }
    curl().easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
    curl().easy_setopt(h, CURLOPT_HEADERDATA, &t);
    curl().easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
    curl().easy_setopt(h, CURLOPT_WRITEDATA, &t);
    // A streamed body is read in large pieces: fewer reads and fewer hand-overs to the sink.
    if (options.sink)
      curl().easy_setopt(h, CURLOPT_BUFFERSIZE, streamed_read_bytes);
    curl().easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl().easy_setopt(h, CURLOPT_XFERINFODATA, &t);
    if (request.timeout_secs > 0) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          std::chrono::seconds(request.timeout_secs) - (Clock::now() - start));
      if (left.count() <= 0)
        return std::unexpected(
            describe_error(CURLE_OPERATION_TIMEDOUT, "", url, request.timeout_secs));
      curl().easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left.count()));
    }
    if (request.connect_timeout_secs > 0)
      curl().easy_setopt(h, CURLOPT_CONNECTTIMEOUT,
                         static_cast<long>(request.connect_timeout_secs));
    if (request.stall_timeout_secs > 0) {
      curl().easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
      curl().easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(request.stall_timeout_secs));
    }

    if (method == "HEAD") {
      curl().easy_setopt(h, CURLOPT_NOBODY, 1L);
    } else if (method == "GET" && !body) {
      curl().easy_setopt(h, CURLOPT_HTTPGET, 1L);
    } else {
      curl().easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    if (body && method != "HEAD") {
      curl().easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
      curl().easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    }

    // The header list as the user wrote it; the library adds only Accept (when absent) and
    // Host. Its own Content-Type and "Expect: 100-continue" are switched off.
    std::unique_ptr<curl_slist, decltype(CurlCalls::slist_free_all)> list(nullptr,
                                                                          curl().slist_free_all);
    auto add = [&](const std::string &line) {
      list.reset(curl().slist_append(list.release(), line.c_str()));
    };
    bool has_content_type = false, has_cookie = false;
    std::optional<std::string> jar_cookies;
    if (state_->cookie_store)
      jar_cookies = state_->cookie_store->cookie_header_for_url(url);
    for (const auto &[name, value] : headers) {
      if (iequals_ascii(name, "content-type"))
        has_content_type = true;
      std::string v = value;
      if (iequals_ascii(name, "cookie") && jar_cookies && !has_cookie) {
        v = value.empty() ? *jar_cookies : value + "; " + *jar_cookies;
        has_cookie = true;
      }
      add(v.empty() ? name + ";" : std::string(name).append(": ").append(v));
    }
    if (jar_cookies && !has_cookie)
      add("Cookie: " + *jar_cookies);
    if (!has_content_type)
      add("Content-Type:");
    add("Expect:");
    curl().easy_setopt(h, CURLOPT_HTTPHEADER, list.get());

    CURLcode rc = perform_watching(h, t);
    if (rc != CURLE_OK) {
      if (rc == CURLE_OUT_OF_MEMORY &&
          request_head_bytes(method, url, headers) >= request_head_near)
        return std::unexpected(fmt::format(
            "The request was not sent: its URL ({} characters) and headers ({} bytes) with the "
            "lines added to them pass the limit of {} bytes ({}) for the start of a request.",
            url.size(), request_head_bytes(method, url, headers) - method.size() - url.size(),
            request_head_limit, size_text(request_head_limit)));
      // The library holds one header line to a bound of its own and ends a longer one as out
      // of memory.
      if (rc == CURLE_OUT_OF_MEMORY && t.head_begun)
        return std::unexpected(fmt::format(
            "A response header from {} is longer than the limit of {} bytes ({}) for "
            "one header.",
            host_of(url), response_header_line_limit, size_text(response_header_line_limit)));
      if (t.too_large)
        return std::unexpected(fmt::format("The response is larger than {}, more than one "
                                           "response may hold in memory.",
                                           size_text(options.max_body_bytes)));
      return std::unexpected(describe_error(
          rc, error, url, request.timeout_secs ? request.timeout_secs : request.stall_timeout_secs,
          state_->proxy));
    }

    long status = 0;
    curl().easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    long version = 0;
    curl().easy_getinfo(h, CURLINFO_HTTP_VERSION, &version);
    if (state_->cookie_store)
      for (const auto &[name, value] : t.headers)
        if (name == "set-cookie")
          state_->cookie_store->store_set_cookie(url, value);

    std::optional<std::string> location;
    for (const auto &[name, value] : t.headers)
      if (name == "location")
        location = value;
    bool redirect =
        status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
    if (redirect && location && state_->follow_redirects && hop < state_->max_redirects) {
      if (auto next = resolve_location(url, *location)) {
        // 303 turns everything but HEAD into a GET; 301 and 302 turn a POST into a GET,
        // as browsers do; 307 and 308 keep method and body.
        bool to_get = (status == 303 && method != "HEAD") ||
                      ((status == 301 || status == 302) && method == "POST");
        if (to_get) {
          method = "GET";
          body.reset();
          std::erase_if(headers, [](const auto &kv) {
            return iequals_ascii(kv.first, "content-type") ||
                   iequals_ascii(kv.first, "content-length");
          });
        }
        const bool new_origin = origin_of(*next) != origin_of(url);
        if (new_origin && body && method != "HEAD" && options.body_to_new_origin)
          if (auto stop = options.body_to_new_origin(url, *next))
            return std::unexpected(*stop);
        if (origin_of(*next) != first_origin)
          std::erase_if(headers, [](const auto &kv) { return is_origin_bound(kv.first); });
        url = *next;
        ++response.redirects;
        continue;
      }
    }

    response.redirect_limit_reached =
        redirect && location && state_->follow_redirects && hop >= state_->max_redirects;
    response.status = static_cast<std::uint16_t>(status);
    response.http_version = version == CURL_HTTP_VERSION_2_0   ? "2"
                            : version == CURL_HTTP_VERSION_1_0 ? "1.0"
                            : version == CURL_HTTP_VERSION_3   ? "3"
                                                               : "1.1";
    response.headers = std::move(t.headers);
    response.sent_headers = sent_header_lines(t.sent_head);
    response.body = std::move(t.body);
    response.streamed = t.streaming;
    response.url = url;
    return response;
  }
}

} // namespace selvor::transport
