/*
 * Downloads one avatar image or JSON reply over HTTP with a byte limit and sorts whatever goes
 * wrong into three failure kinds. A sink judges the response head first, then collects the body or
 * stops the exchange, and its verdict outranks the transport's own result. The fetcher classes
 * wrap this for AvatarCache, either with one client shared by the process or with a client
 * supplied by the caller.
 */
#include "features/git/avatar_fetch.h"

#include "domain/text/ascii.h"

#include <utility>

namespace selvor::collection_git {
namespace {

using transport::HttpClient;

// Decides from the head whether the body is worth reading, and reads at most limit + 1 bytes.
class AvatarSink : public transport::ResponseSink {
public:
  AvatarSink(std::uint64_t limit, bool image_only) : limit_(limit), image_only_(image_only) {}

  // Picks out the first content type and the first readable length, then judges the response.
  // Names are compared exactly, so they must arrive in lower case.
  void head(std::uint16_t status,
            const std::vector<std::pair<std::string, std::string>> &headers) override {
    status_ = status;
    std::string type;
    std::optional<std::uint64_t> length;
    bool have_type = false;
    for (const auto &[name, value] : headers) {
      if (name == "content-type" && !have_type) {
        have_type = true;
        type = value;
      } else if (name == "content-length" && !length) {
        std::uint64_t n = 0;
        bool digits = !value.empty();
        for (char ch : value) {
          // Tested before multiplying: n may be at most 1844674407370955160, and ten times that
          // plus 9 still fits in 64 bits. A length that is not a plain number counts as unknown,
          // not as a failure, and the limit in chunk() still applies.
          if (ch < '0' || ch > '9' || n > (UINT64_MAX - 9) / 10) {
            digits = false;
            break;
          }
          n = n * 10 + static_cast<std::uint64_t>(ch - '0');
        }
        if (digits)
          length = n;
      }
    }
    // A type with control or non-ASCII characters is treated as missing, which makes an image-only
    // fetch refuse the response.
    for (unsigned char ch : type)
      if (ch != '\t' && (ch < 32 || ch > 126)) {
        type.clear();
        break;
      }
    type = ascii_lower(trim_ascii(type));
    verdict_ = judge(status, type, length);
  }

  // Returning false ends the transfer. With a limit of 262144 and 262000 bytes held, a chunk of
  // 144 is taken and one of 145 is refused whole.
  bool chunk(std::string_view bytes) override {
    if (verdict_)
      return false;
    if (body_.size() + bytes.size() > limit_) {
      verdict_ = AvatarFetchError::Unusable;
      return false;
    }
    body_.append(bytes);
    return true;
  }

  // Zero marks that no head has arrived, since head() stores the response's status here.
  bool seen_head() const { return status_ != 0; }
  const std::optional<AvatarFetchError> &verdict() const { return verdict_; }
  // Moves the body out, so call it once, after the exchange has ended.
  std::string take_body() { return std::move(body_); }

private:
  // Status comes before type and length so that an error page is reported by its status. 429 has
  // its own kind because the cache waits longer after it. Redirects land in Unusable, and an
  // announced length over the limit is refused before any body is read.
  std::optional<AvatarFetchError> judge(std::uint16_t status, std::string_view type,
                                        std::optional<std::uint64_t> length) const {
    if (status == 429)
      return AvatarFetchError::RateLimited;
    if (status >= 500 && status <= 599)
      return AvatarFetchError::Failed;
    if (status < 200 || status > 299)
      return AvatarFetchError::Unusable;
    if (image_only_ && !type.starts_with("image/"))
      return AvatarFetchError::Unusable;
    if (length && *length > limit_)
      return AvatarFetchError::Unusable;
    return std::nullopt;
  }

  std::uint64_t limit_;
  bool image_only_;
  std::uint16_t status_ = 0;
  std::optional<AvatarFetchError> verdict_;
  std::string body_;
};

class DefaultFetcher : public AvatarFetcher {
public:
  AvatarFetchResult fetch(const std::string &url, std::uint64_t limit,
                          bool image_only) const override {
    return fetch_avatar_image(url, limit, image_only);
  }
};

// Owns its client and lends its address to each fetch, so the client lives as long as the fetcher.
class ClientFetcher : public AvatarFetcher {
public:
  explicit ClientFetcher(HttpClient client) : client_(std::move(client)) {}
  AvatarFetchResult fetch(const std::string &url, std::uint64_t limit,
                          bool image_only) const override {
    return fetch_avatar_image_with(&client_, url, limit, image_only);
  }

private:
  HttpClient client_;
};

} // namespace

// The shared client, built on first use. If building fails, the empty result is kept for the life
// of the process and every fetch through it reports Failed.
const std::optional<HttpClient> &avatar_http_client() {
  // A static's initialisation runs once; threads that arrive meanwhile wait for it.
  static const std::optional<HttpClient> client = []() -> std::optional<HttpClient> {
    RequestSettings settings;
    // The caller checked the host of the address it asked for. Following a redirect would lead to
    // a host that was not checked, so a 3xx reply is left for the sink to refuse.
    settings.follow_redirects = false;
    settings.max_redirects = 10;
    settings.verify_ssl = true;
    settings.proxy_url.clear();
    auto built = HttpClient::build(settings);
    if (!built)
      return std::nullopt;
    return std::move(*built);
  }();
  return client;
}

AvatarFetchResult fetch_avatar_image(const std::string &url, std::uint64_t limit, bool image_only) {
  const auto &client = avatar_http_client();
  return fetch_avatar_image_with(client ? &*client : nullptr, url, limit, image_only);
}

// Blocks until the exchange ends or times out, so it belongs on a background thread. A null client
// counts as a failed send, which is retried soon.
AvatarFetchResult fetch_avatar_image_with(const HttpClient *client, const std::string &url,
                                          std::uint64_t limit, bool image_only) {
  if (!client)
    return std::unexpected(AvatarFetchError::Failed);
  transport::HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.headers = {{"User-Agent", "Selvor"}};
  request.timeout_secs = 20;
  AvatarSink sink(limit, image_only);
  transport::SendOptions options;
  // The options hold only a pointer, so the sink must stay alive until send() returns.
  options.sink = &sink;
  auto sent = client->send(request, options);
  // The sink's verdict stands whether it stopped the exchange or the exchange ended.
  if (sink.verdict())
    return std::unexpected(*sink.verdict());
  // Reached only without a verdict: the transport failed or no head came. Testing this earlier
  // would turn a transfer the sink stopped itself into a plain Failed.
  if (!sent || !sink.seen_head())
    return std::unexpected(AvatarFetchError::Failed);
  return sink.take_body();
}

// Every caller shares one fetcher, which has no state of its own.
std::shared_ptr<const AvatarFetcher> default_avatar_fetcher() {
  static const auto fetcher = std::make_shared<const DefaultFetcher>();
  return fetcher;
}

// Gives a cache a fetcher with its own client in place of the shared one and its settings.
std::shared_ptr<const AvatarFetcher> avatar_fetcher_with(HttpClient client) {
  return std::make_shared<const ClientFetcher>(std::move(client));
}

} // namespace selvor::collection_git
