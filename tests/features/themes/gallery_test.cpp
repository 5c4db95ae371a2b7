/*
 * Checks the gallery requests and the installed files without a window. The first test takes one
 * family through listing, download, lookup in the theme list and removal; the second goes through
 * answers and addresses that must be refused. The calls return a value or an error, and the tests
 * compare the error's message, whole or by its beginning.
 */
#include "domain/themes/extension_install.h"
#include "features/themes/app_themes.h"
#include "features/themes/gallery_requests.h"
#include "support/process.h"
#include "tests/features/themes/gallery_peer.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

namespace selvor {
namespace {

namespace fs = std::filesystem;
using testing::GalleryPeer;

constexpr const char *two_themes =
    R"({"name":"Nord","themes":[{"name":"Nord Dark","appearance":"dark"},)"
    R"({"name":"Nord Light","appearance":"light"}]})";

TEST(ThemeGallery, ListsInstallsAndRemovesAgainstARealServer) {
  GalleryPeer peer;
  peer.listing(R"({"data":[{"id":"nord","name":"Nord","version":"1.0"},)"
               R"({"id":"gone","name":"Gone","version":"1"}],"total":2})");
  peer.archive("nord-1.0", {{"nord.json", two_themes}});

  // A search of spaces alone counts as empty and sends no filter. Below, " no rd " loses its outer
  // spaces and keeps the inner one, sent as no%20rd.
  auto listing = gallery::fetch_gallery_listing(peer.base(), "  ");
  ASSERT_TRUE(listing) << listing.error();
  ASSERT_EQ(listing->size(), 2u);
  // The listing gives no count for this entry, which reads as zero.
  EXPECT_EQ((*listing)[0].download_count, 0u);
  auto filtered = gallery::fetch_gallery_listing(peer.base(), " no rd ");
  ASSERT_TRUE(filtered);
  EXPECT_EQ(support::read_text_file(peer.files / "queries.log"),
            "max_schema_version=1&provides=themes\n"
            "max_schema_version=1&provides=themes&filter=no%20rd\n");

  support::TempDir data;
  const fs::path themes = data.path() / "themes";
  auto names = gallery::download_gallery_extension(peer.base(), (*listing)[0], themes);
  ASSERT_TRUE(names) << names.error();
  EXPECT_EQ(gallery::installed_status("Nord", names->size()), "Installed Nord (2 themes)");
  EXPECT_EQ(gallery::installed_status("One", 1), "Installed One (1 theme)");
  // A new registry over the same folder knows nothing of the download, so it must find the family
  // from the files on disk.
  AppThemes registry(data.path());
  const ThemeList list = registry.builtin_theme_families(registry.user_theme_folders());
  ASSERT_TRUE(find_theme(list, "Nord Light"));
  // The built-in themes take indexes 0 to 10, so a higher one belongs to the installed family.
  EXPECT_GT(*find_theme(list, "Nord Light"), 10u);

  // "gone" is listed, but no archive was packed for it.
  auto missing = gallery::download_gallery_extension(peer.base(), (*listing)[1], themes);
  EXPECT_EQ(missing.error().message, "Vennic's extension server answered 404 Not Found");

  // Removal goes by the extension's id, "nord", not by the family's name. The empty list after it
  // also shows that the failed download of "gone" left no entry behind.
  EXPECT_TRUE(uninstall_theme_extension(themes, "nord"));
  EXPECT_TRUE(installed_extensions(themes).empty());
}

TEST(ThemeGallery, AnswersThatAreRefused) {
  GalleryPeer peer;
  struct Case {
    const char *listing;
    const char *starts;
  };
  const Case cases[] = {
      {R"({"items":[]})", "unexpected answer from Vennic's extension server: missing field `data`"},
      {R"([{"id":"a","name":"A"}])",
       "unexpected answer from Vennic's extension server: missing field `version`"},
      {"[] x", "unexpected answer from Vennic's extension server: trailing characters"},
  };
  for (const Case &c : cases) {
    // One server serves all the cases: the listing file is rewritten before each request.
    peer.listing(c.listing);
    auto r = gallery::fetch_gallery_listing(peer.base(), "");
    ASSERT_FALSE(r) << c.listing;
    EXPECT_TRUE(r.error().message.starts_with(c.starts)) << r.error().message;
  }
  // The entries may also come as a bare array, without the object that holds them under "data".
  peer.listing(R"([{"id":"a","name":"A","version":"1","authors":["x"],"download_count":7}])");
  auto bare = gallery::fetch_gallery_listing(peer.base(), "");
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ((*bare)[0].download_count, 7u);

  // The served name is the id and the version, "a-1" here. The download itself succeeds, and the
  // content is what gets refused.
  support::write_text_file(peer.files / "a-1.tar.gz", "this is not gzip");
  support::TempDir data;
  EXPECT_EQ(gallery::download_gallery_extension(peer.base(), (*bare)[0], data.path() / "themes")
                .error()
                .message,
            "the download is not a gzip archive");

  EXPECT_EQ(gallery::fetch_gallery_listing("", "").error().message,
            "couldn't reach Vennic's extension server: no address of the extension server is "
            "set in this build");
  // Plain http is refused for an outside host, while the calls above use it with the loopback
  // address.
  EXPECT_EQ(gallery::fetch_gallery_listing("http://example.com", "").error().message,
            "couldn't reach Vennic's extension server: only https addresses are used for the "
            "gallery");
  // A port with no listener makes the connection fail. Only the start of the message is fixed
  // here, as the reason comes after it.
  const int closed = support::free_port();
  auto down = gallery::fetch_gallery_listing(fmt::format("http://127.0.0.1:{}", closed), "");
  EXPECT_TRUE(down.error().message.starts_with("couldn't reach Vennic's extension server: "))
      << down.error().message;
}

} // namespace
} // namespace selvor
