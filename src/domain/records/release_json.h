#pragma once

#include "domain/json/error.h"
#include "domain/records/release.h"

#include <string_view>

namespace selvor {

class JsonReader;

JsonResult<void> read_into(JsonReader &reader, SelectedRelease &out);
JsonResult<void> read_into(JsonReader &reader, GithubAsset &out);
JsonResult<void> read_into(JsonReader &reader, GithubRelease &out);
JsonResult<void> read_into(JsonReader &reader, GalleryExtension &out);
JsonResult<void> read_into(JsonReader &reader, Listing &out);

// The first shape that fits, or "data did not match any variant of untagged enum
// ReleaseResponse"; a text that is no JSON gives the reader's syntax error.
JsonResult<ReleaseResponse> parse_release_response(std::string_view text);
JsonResult<Listing> parse_gallery_listing(std::string_view text);

} // namespace selvor
