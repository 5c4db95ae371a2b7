/*
 * Reads response documents and ties each one to the compressed body file it refers to. A new body
 * gets a reference made from its own digest and size. Later the reference is checked by itself,
 * and then the file's bytes are inflated and compared with the recorded size and digest. The
 * digest and size describe the uncompressed body, so they do not depend on the compression level.
 */
#include "domain/documents/stored_response_document.h"

#include "domain/crypto/digest.h"
#include "domain/persistence/data_layout.h"
#include "domain/records/stored_response_json.h"
#include "domain/response/stored_body.h"

#include <fmt/format.h>
#include <zlib.h>

#include <cctype>

namespace selvor {

JsonResult<StoredResponse> read_stored_response_document(std::string_view text) {
  return read_whole<StoredResponse>(text, [](JsonReader &r) { return read_as<StoredResponse>(r); });
}

DocumentResult<StoredResponse> read_stored_response(std::string_view text) {
  return read_stored_document<StoredResponse>(text, kind_response);
}

DocumentResult<ResponseRefs> read_response_refs(std::string_view text) {
  return read_stored_document<ResponseRefs>(text, kind_response_refs);
}

std::optional<DocumentError> check_blob_reference(const BlobReference &blob) {
  if (auto unsafe = persistence::check_portable_relative_path(blob.path))
    return DocumentError::invalid_path(std::move(*unsafe));
  // Either case of hex passes here; an upper-case digest then fails the hash comparison.
  bool digest_ok = blob.sha256.size() == 64;
  for (char c : blob.sha256)
    digest_ok = digest_ok && std::isxdigit(static_cast<unsigned char>(c));
  // The path is rebuilt from the digest and must match exactly, so a well-formed relative path
  // that belongs to another digest is still refused.
  if (!digest_ok || blob.encoding != blob_encoding_deflate ||
      blob.path != blob_path_for_digest(blob.sha256))
    return DocumentError::invalid_path(blob.path);
  return std::nullopt;
}

std::expected<std::string, Error> check_response_blob(const BlobReference &blob,
                                                      std::string_view file_bytes) {
  z_stream stream{};
  // Negative window bits select raw DEFLATE, without the zlib header and checksum, which is the
  // form deflate_body writes. From here on, every way out has to call inflateEnd.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
    return std::unexpected("could not decode response blob: zlib could not start");
  std::string out;
  const std::uint64_t cap = blob.size_bytes;
  stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(file_bytes.data()));
  stream.avail_in = static_cast<uInt>(file_bytes.size());
  char buffer[64 * 1024];
  int status = Z_OK;
  // One byte past the recorded size is enough to know the size does not match: a damaged or
  // hostile blob is never inflated whole, so its text says "got more than" the recorded size.
  while (status != Z_STREAM_END && out.size() <= cap) {
    stream.next_out = reinterpret_cast<Bytef *>(buffer);
    stream.avail_out = sizeof buffer;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END) {
      const std::string cause = stream.msg ? stream.msg : "truncated or damaged data";
      inflateEnd(&stream);
      return std::unexpected(fmt::format("could not decode response blob: {}", cause));
    }
    const std::size_t produced = sizeof buffer - stream.avail_out;
    // Caps what is kept at one byte over the recorded size. With a size of 10 and nothing read
    // yet, room is 11, so a full buffer adds 11 bytes and the loop ends because 11 exceeds 10.
    const std::size_t room = cap + 1 - out.size();
    out.append(buffer, std::min<std::uint64_t>(produced, room));
    // The input is used up, this call gave no output and the stream has not ended, so another
    // round could not get further.
    if (status != Z_STREAM_END && produced == 0 && stream.avail_in == 0) {
      inflateEnd(&stream);
      return std::unexpected("could not decode response blob: truncated data");
    }
  }
  inflateEnd(&stream);
  if (out.size() > cap)
    return std::unexpected(
        fmt::format("response blob size mismatch: expected {}, got more than {}", cap, cap));
  // Too short is reported with the exact length. An empty body passes with size 0, as the loop
  // still runs once to reach the end of the stream.
  if (out.size() != cap)
    return std::unexpected(
        fmt::format("response blob size mismatch: expected {}, got {}", cap, out.size()));
  const std::string digest = crypto::sha256_hex(out);
  if (digest != blob.sha256)
    return std::unexpected(
        fmt::format("response blob hash mismatch: expected {}, got {}", blob.sha256, digest));
  return out;
}

std::string deflate_body(std::string_view body) { return deflate_raw(body, Z_DEFAULT_COMPRESSION); }

// The path is derived last because it needs the digest, and check_blob_reference later derives it
// again in the same way.
BlobReference blob_reference_for(std::string_view body, std::string media_type) {
  BlobReference blob;
  blob.sha256 = crypto::sha256_hex(body);
  blob.size_bytes = body.size();
  blob.media_type = std::move(media_type);
  blob.encoding = std::string(blob_encoding_deflate);
  blob.path = blob_path_for_digest(blob.sha256);
  return blob;
}

} // namespace selvor
