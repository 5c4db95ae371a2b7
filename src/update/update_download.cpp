/*
 * Fetches an update, checks its signature and unpacks it beside the installed program, ready for
 * the helper to swap in. The refusal functions and install_root answer whether and where an update
 * may go. download_update then leaves the archive and its .minisig file in updates, and
 * stage_update verifies that pair before it unpacks into install. The marker versions.txt ties the
 * steps together: it is spared by the download, removed before unpacking and written again last,
 * with the digest of the new program.
 */
#include "update/update_download.h"

#include "base/read_file.h"
#include "base/try.h"
#include "core/transport/http_client.h"
#include "domain/response/reason_phrase.h"
#include "domain/update/update_archive.h"
#include "domain/url/url.h"
#include "platform/atomic_file.h"
#include "platform/environment.h"
#include "platform/executable_path.h"
#include "update/release_check.h"

#include <cerrno>
#include <fmt/format.h>
#include <fstream>
#include <system_error>

namespace selvor::update {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view versions_name = "versions.txt";

transport::HttpRequest get(const std::string &address) {
  transport::HttpRequest r;
  r.method = "GET";
  r.url = address;
  r.headers = {{"User-Agent", std::string(update_user_agent)}};
  // Limits on connecting and on stalling instead of one on the whole transfer, so a slow but
  // steady download may take as long as it needs.
  r.connect_timeout_secs = 30;
  r.stall_timeout_secs = 30;
  return r;
}

std::string answered(std::uint16_t status) {
  // A code without a standard phrase stands alone, not with a dangling space.
  const auto phrase = reason_phrase(status);
  if (phrase.empty())
    return fmt::format("update download answered {}", status);
  return fmt::format("update download answered {} {}", status, phrase);
}

// Why the last file call failed, as the system says it.
std::string system_reason() { return std::error_code(errno, std::generic_category()).message(); }

// Streams the body into a file and counts the progress.
class FileSink : public transport::ResponseSink {
public:
  FileSink(fs::path path, DownloadProgress progress)
      : path_(std::move(path)), progress_(std::move(progress)) {}

  // Must come before the body: chunk and finish rely on the status kept here. Only a 2xx answer
  // opens the file, so an error page is not saved as an archive.
  void head(std::uint16_t status,
            const std::vector<std::pair<std::string, std::string>> &headers) override {
    status_ = status;
    if (status < 200 || status > 299)
      return;
    for (const auto &[name, value] : headers)
      if (name == "content-length") {
        std::uint64_t n = 0;
        bool ok = !value.empty();
        // Any character that is not a digit rejects the header: "1048576" is taken as a length,
        // "12a" leaves it unknown.
        for (char c : value)
          ok = ok && c >= '0' && c <= '9' &&
               (n = n * 10 + static_cast<std::uint64_t>(c - '0'), true);
        // A length of 0 is treated as unknown, as chunk divides by it.
        if (ok && n > 0)
          length_ = n;
      }
    out_.open(path_, std::ios::binary | std::ios::trunc);
    if (!out_)
      error_ = fmt::format("could not create {}: {}", path_.string(), system_reason());
  }

  // Returns false to stop the transfer, either for an answer outside 2xx or once the file has
  // failed.
  bool chunk(std::string_view bytes) override {
    if (status_ < 200 || status_ > 299 || error_)
      return false;
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out_) {
      error_ = fmt::format("could not write {}: {}", path_.string(), system_reason());
      return false;
    }
    written_ = bytes.size() > UINT64_MAX - written_ ? UINT64_MAX : written_ + bytes.size();
    // Progress is counted in millionths. Without a known length it reads as full from the first
    // chunk on.
    std::uint64_t done = 1'000'000;
    if (length_) {
      // 5,000,000 of 20,000,000 bytes give 250,000. The product is taken in 128 bits because 64
      // would overflow from about 18 TB; the cap below covers a body longer than announced.
      unsigned __int128 p = static_cast<unsigned __int128>(written_) * 1'000'000 / *length_;
      done = p > 1'000'000 ? 1'000'000 : static_cast<std::uint64_t>(p);
    }
    // Relaxed is enough: the number stands alone and no other data is published through it.
    progress_->store(done, std::memory_order_relaxed);
    return true;
  }

  // Reports the sink's own result, a file error before a bad status. It is to be called once the
  // transfer has ended, whether or not that went well.
  std::expected<void, Error> finish() {
    if (error_)
      return std::unexpected(Error(*error_));
    if (status_ < 200 || status_ > 299)
      return std::unexpected(Error(answered(status_)));
    if (!out_.is_open())
      out_.open(path_, std::ios::binary | std::ios::trunc);
    // Closing writes out what the stream still buffers, so a full disk may show only here and the
    // state is tested afterwards.
    out_.close();
    if (!out_)
      return std::unexpected(Error(fmt::format("could not write {}", path_.string())));
    return {};
  }

  std::uint16_t status() const { return status_; }
  bool failed() const { return error_.has_value(); }

private:
  fs::path path_;
  DownloadProgress progress_;
  std::ofstream out_;
  std::uint16_t status_ = 0;
  std::optional<std::uint64_t> length_;
  std::uint64_t written_ = 0;
  std::optional<std::string> error_;
};

} // namespace

// Plain http only to this machine, where tests serve the feed.
std::optional<std::string> update_address_refusal(const std::string &address) {
  auto url = url::parse_url(address);
  if (!url)
    return fmt::format("the update address is not valid: {}", url.error().message);
  if (url->scheme == "https")
    return std::nullopt;
  std::string host = url->host_text();
  if (url->scheme == "http" && (host == "127.0.0.1" || host == "localhost" || host == "[::1]"))
    return std::nullopt;
  return fmt::format("updates are downloaded over https only, not from {}", address);
}

std::expected<fs::path, Error> install_root() {
  auto exe = platform::current_executable_path();
  if (!exe)
    return std::unexpected(Error("could not find selvor: " + exe.error().message));
  if (!exe->has_parent_path())
    return std::unexpected(Error("selvor has no parent directory"));
  return exe->parent_path();
}

// Gives the first reason against a self-update, or nothing when it may go ahead.
std::optional<std::string> self_update_refusal(std::string_view channel, std::string_view key,
                                               const fs::path &executable) {
  if (channel == "dev")
    return "development builds are not updated";
  if (key.empty())
    return "this build carries no update key";
  if (platform::environment_is_set("APPIMAGE"))
    return "an AppImage is updated by downloading it again";
  // Normalised before the prefix test, so "/opt/../usr/bin/selvor" is recognised as
  // "/usr/bin/selvor". This works on the text alone and does not resolve links.
  auto text = executable.lexically_normal().string();
  // Paths under /usr/ are refused even when the user could write there.
  if (text.starts_with("/usr/") || !platform::user_may_replace(executable))
    return "this installation is not yours to replace";
  return std::nullopt;
}

std::expected<fs::path, Error> download_update(const fs::path &root, const AvailableUpdate &update,
                                               const DownloadProgress &progress) {
  if (auto refused = update_address_refusal(update.url))
    return std::unexpected(Error(*refused));
  fs::path dir = root / "updates";
  std::error_code ec;
  // Earlier downloads go; a staged update's marker stays until a newer one is verified.
  if (fs::is_directory(dir, ec)) {
    for (const auto &e : fs::directory_iterator(dir, ec))
      if (e.path().filename() != versions_name) {
        fs::remove_all(e.path(), ec);
        if (ec)
          return std::unexpected(
              Error(fmt::format("could not clear {}: {}", dir.string(), ec.message())));
      }
  } else {
    // Something other than a folder may hold the name, and it has to go before the folder can be
    // made.
    fs::remove_all(dir, ec);
    fs::create_directories(dir, ec);
    if (ec)
      return std::unexpected(
          Error(fmt::format("could not create {}: {}", dir.string(), ec.message())));
  }
  std::string base = fmt::format("selvor-{}-{}", update.version.text(), update.asset_name);
  fs::path final_path = dir / base;
  // ".download" is added, not put in place of the extension: the archive's name ends in
  // ".tar.gz", and the whole name stays readable beside it.
  fs::path temp = dir / (base + ".download");
  fs::remove(temp, ec);

  auto client = transport::HttpClient::default_client();
  // The signature first: small, and without it the archive is of no use.
  transport::SendOptions small;
  // 64 KiB caps the signature, which is held in memory; the archive goes to disk through the sink
  // instead.
  small.max_body_bytes = 64 * 1024;
  const auto sig = SELVOR_TRY(client.send(get(update.url + ".minisig"), small));
  if (sig.status < 200 || sig.status > 299)
    return std::unexpected(Error(answered(sig.status)));

  FileSink sink(temp, progress);
  transport::SendOptions options;
  // Only a pointer is handed over, so the sink has to outlive the send call.
  options.sink = &sink;
  auto sent = client.send(get(update.url), options);
  // Called even after a failed send, so that the file is closed and its own error is known before
  // the cause is chosen.
  auto finished = sink.finish();
  // The file's own failure is the cause when it stopped the transfer, not the client's text.
  if (!finished && (sink.status() < 200 || sink.status() > 299 || sent || sink.failed()))
    return std::unexpected(finished.error());
  if (!sent)
    return std::unexpected(sent.error());
  if (!finished)
    return std::unexpected(finished.error());
  // Covers an empty body, for which no chunk has set the progress.
  progress->store(1'000'000, std::memory_order_relaxed);
  // The final name appears only once the whole body is written; an interrupted transfer leaves
  // just the ".download" file, which the next call clears away.
  fs::rename(temp, final_path, ec);
  if (ec)
    return std::unexpected(Error(ec.message()));
  auto sig_path = fs::path(final_path.string() + ".minisig");
  if (auto w = platform::write_file_atomically(sig_path, sig.body); !w)
    return std::unexpected(Error(w.error().message));
  return final_path;
}

std::expected<fs::path, Error> stage_update(const fs::path &root, const AvailableUpdate &update,
                                            const fs::path &archive, const MinisignKey &key) {
  std::error_code ec;
  // Deletes the archive along with reporting the error, so a rejected download is not left to be
  // staged again.
  auto refuse = [&](Error e) -> std::expected<fs::path, Error> {
    fs::remove(archive, ec);
    return std::unexpected(std::move(e));
  };
  // A signature that cannot be read becomes empty text and goes through the same check as any
  // other.
  const std::string signature =
      whole_file_if_readable(archive.string() + ".minisig").value_or(std::string());
  auto comment = verify_minisign(key, signature, archive);
  if (!comment)
    return refuse(comment.error());
  // The comment must name this very version, system and architecture, for instance "selvor 1.4.0"
  // followed by the two platform names. A valid signature alone is not enough, since an archive of
  // another release or platform can carry one too.
  std::string expected =
      fmt::format("selvor {} {} {}", update.version.text(), update_os, update_arch);
  if (*comment != expected)
    return refuse(Error(fmt::format("the update's signature is for \"{}\", not for selvor {}",
                                    *comment, update.version.text())));
  fs::path marker = root / "updates" / versions_name;
  // Removed before install is touched; otherwise the old marker would describe a build that is
  // being replaced.
  fs::remove(marker, ec);
  fs::path install = root / "install";
  if (auto unpacked = unpack_update_archive(archive, install); !unpacked)
    return refuse(unpacked.error());
  const auto digest = SELVOR_TRY(file_sha256_hex(install / "selvor"));
  // Written last, so a marker is found only after unpacking has finished, and its digest belongs
  // to the program now in install.
  if (auto w =
          platform::write_file_atomically(marker, versions_text(update.version.text(), digest));
      !w)
    return std::unexpected(Error(w.error().message));
  return root / helper_relative_path;
}

} // namespace selvor::update
