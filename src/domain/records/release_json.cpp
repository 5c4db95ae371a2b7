/*
 * Turns the answers of the release feed and the theme gallery into records. Each record has a
 * field table whose order matches the members handed to read_record. A release answer is parsed
 * once into a value, which is then tried against one shape after another, while a gallery listing
 * is read directly from its text.
 */
#include "domain/records/release_json.h"

#include "base/try.h"
#include "domain/json/fields.h"

namespace selvor {

namespace {

// The array form holds version first.
constexpr JsonField selected_fields[] = {{"version", true}, {"url", true}};
constexpr JsonStruct selected_struct{"SelectedRelease", selected_fields};

constexpr JsonField asset_fields[] = {{"name", true}, {"browser_download_url", true}};
constexpr JsonStruct asset_struct{"GithubAsset", asset_fields};

constexpr JsonField release_fields[] = {{"tag_name", true}, {"assets", true}};
constexpr JsonStruct release_struct{"GithubRelease", release_fields};

// Only the first three keys are required; an entry without the others still reads.
constexpr JsonField extension_fields[] = {{"id", true},      {"name", true}, {"version", true},
                                          {"description"},   {"authors"},    {"repository"},
                                          {"download_count"}};
constexpr JsonStruct extension_struct{"GalleryExtension", extension_fields};

constexpr JsonField listing_fields[] = {{"data", true}};
constexpr JsonStruct listing_struct{"Listing", listing_fields};

} // namespace

JsonResult<void> read_into(JsonReader &r, SelectedRelease &s) {
  return read_record(r, selected_struct, s.version, s.url);
}

JsonResult<void> read_into(JsonReader &r, GithubAsset &a) {
  return read_record(r, asset_struct, a.name, a.browser_download_url);
}

JsonResult<void> read_into(JsonReader &r, GithubRelease &g) {
  return read_record(r, release_struct, g.tag_name, g.assets);
}

JsonResult<void> read_into(JsonReader &r, GalleryExtension &e) {
  return read_record(r, extension_struct, e.id, e.name, e.version, e.description, e.authors,
                     e.repository, e.download_count);
}

JsonResult<void> read_into(JsonReader &r, Listing &l) {
  // A bare array is no listing: the gallery always answers an object that holds `data`.
  if (auto next = r.peek(); next && *next == JsonReader::Next::array) {
    // Skipping the array first means that a syntax error inside it is reported in place of the
    // missing field.
    if (auto skipped = r.skip_value(); !skipped)
      return std::unexpected(skipped.error());
    return std::unexpected(r.error("missing field `data`"));
  }
  return read_record(r, listing_struct, l.data);
}

JsonResult<ReleaseResponse> parse_release_response(std::string_view text) {
  const JsonValue value = SELVOR_TRY(parse_json(text));
  // Tried without a check of the value's kind, so the array form counts too: ["1.2", "u"] gives
  // version "1.2" and url "u".
  if (auto selected = read_from_value<SelectedRelease>(value))
    return ReleaseResponse{std::move(*selected)};
  // Without this check the array form of a single release, such as ["v1", []], could match here;
  // an array may only become a list of releases.
  if (value.is_object())
    if (auto release = read_from_value<GithubRelease>(value))
      return ReleaseResponse{std::move(*release)};
  if (value.is_array())
    if (auto list = read_from_value<std::vector<GithubRelease>>(value))
      return ReleaseResponse{std::move(*list)};
  // The errors of the separate attempts are dropped, so the caller learns that no shape fitted but
  // not which field failed.
  return std::unexpected(
      JsonError{"data did not match any variant of untagged enum ReleaseResponse"});
}

JsonResult<Listing> parse_gallery_listing(std::string_view text) {
  return read_whole<Listing>(text, [](JsonReader &r) { return read_as<Listing>(r); });
}

} // namespace selvor
