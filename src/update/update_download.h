#pragma once

#include "base/error.h"
#include "domain/update/minisign.h"
#include "domain/update/release_feed.h"

#include <atomic>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace selvor::update {

// Fraction done in millionths; the largest value means not known yet.
using DownloadProgress = std::shared_ptr<std::atomic<std::uint64_t>>;
inline constexpr std::uint64_t progress_unknown = UINT64_MAX;

// The folder of the running program.
std::expected<std::filesystem::path, Error> install_root();

// Why the program at `executable` may not replace itself, or none: the dev channel, no update
// key in the build, a folder that is not the user's or a package manager's, an AppImage.
std::optional<std::string> self_update_refusal(std::string_view channel, std::string_view key,
                                               const std::filesystem::path &executable);

// Why an update may not be fetched from `address`, or none: https, or plain http to this
// machine only.
std::optional<std::string> update_address_refusal(const std::string &address);

// Fetches the archive and its ".minisig" into `root`/updates, leaving a staged update's
// versions.txt in place. The path of the archive.
std::expected<std::filesystem::path, Error> download_update(const std::filesystem::path &root,
                                                            const AvailableUpdate &update,
                                                            const DownloadProgress &progress);

// Checks the archive's signature and that it names `update`'s version, then unpacks it into
// `root`/install and writes `root`/updates/versions.txt. The path of the update helper. A
// refused archive is deleted and leaves `install` empty and no versions.txt.
std::expected<std::filesystem::path, Error> stage_update(const std::filesystem::path &root,
                                                         const AvailableUpdate &update,
                                                         const std::filesystem::path &archive,
                                                         const MinisignKey &key);

// The name of the helper beside the program.
inline constexpr std::string_view helper_relative_path = "tools/selvor-update-helper";

} // namespace selvor::update
