#pragma once

// Writers of LevelDB's log and table files and node's V8 serialiser, so that tests hold real
// bytes of the shapes the reader meets.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace leveldb_test {

inline void varint(std::string &out, std::uint64_t v) {
  while (v >= 0x80) {
    out += static_cast<char>((v & 0x7f) | 0x80);
    v >>= 7;
  }
  out += static_cast<char>(v);
}

inline void little(std::string &out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out += static_cast<char>((v >> (8 * i)) & 0xff);
}

// One physical log record: checksum (not checked by the reader), length, type.
inline std::string log_record(std::string_view data, int type) {
  std::string out(4, '\0');
  little(out, data.size(), 2);
  out += static_cast<char>(type);
  out += data;
  return out;
}

// A log file of whole records, each fragmented across 32 KiB blocks as LevelDB writes them.
inline std::string log_file(const std::vector<std::string> &records) {
  std::string out;
  for (const auto &record : records) {
    std::string_view rest = record;
    bool first = true;
    do {
      std::size_t left = 32'768 - out.size() % 32'768;
      if (left < 7) {
        out.append(left, '\0');
        left = 32'768;
      }
      const std::size_t n = std::min(rest.size(), left - 7);
      const bool last = n == rest.size();
      out += log_record(rest.substr(0, n), first && last ? 1 : first ? 2 : last ? 4 : 3);
      rest.remove_prefix(n);
      first = false;
    } while (!rest.empty());
  }
  return out;
}

// Snappy with literals only: what a compressor may write for incompressible data.
inline std::string snappy_literals(std::string_view data) {
  std::string out;
  varint(out, data.size());
  while (!data.empty()) {
    const std::size_t n = std::min<std::size_t>(data.size(), 65'536);
    if (n <= 60) {
      out += static_cast<char>((n - 1) << 2);
    } else {
      out += static_cast<char>(61 << 2);
      little(out, n - 1, 2);
    }
    out += data.substr(0, n);
    data.remove_prefix(n);
  }
  return out;
}

// A table file: each block stored with its compression type (0 plain, 1 Snappy, other
// numbers as given), an index block pointing at them and the footer with the magic number.
inline std::string table_file(const std::vector<std::pair<std::string, int>> &blocks,
                              std::uint64_t magic = 0xdb4775248b80fb57ULL) {
  std::string out;
  std::string index;
  int key = 0;
  for (const auto &[block, type] : blocks) {
    const std::string stored = type == 1 ? snappy_literals(block) : block;
    std::string handle;
    varint(handle, out.size());
    varint(handle, stored.size());
    out += stored;
    out += static_cast<char>(type);
    out.append(4, '\0');
    const std::string k = "key" + std::to_string(key++);
    varint(index, 0);
    varint(index, k.size());
    varint(index, handle.size());
    index += k + handle;
  }
  little(index, 0, 4);
  little(index, 1, 4);
  std::string footer;
  varint(footer, 0);
  varint(footer, 0);
  varint(footer, out.size());
  varint(footer, index.size());
  out += index;
  out += '\0';
  out.append(4, '\0');
  footer.resize(40, '\0');
  little(footer, magic, 8);
  return out + footer;
}

// node's v8.serialize of each JavaScript expression.
inline std::vector<std::string> v8_serialize(const std::vector<std::string> &expressions) {
  std::string script = "const v8=require('v8');for(const e of [";
  for (const auto &e : expressions)
    script += "()=>(" + e + "),";
  script += "])console.log(v8.serialize(e()).toString('hex'));";
  const std::string command = "node -e \"" + script + "\"";
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  EXPECT_TRUE(pipe) << "node is needed to write V8 values";
  std::vector<std::string> out;
  if (!pipe)
    return out;
  char line[1 << 16];
  while (std::fgets(line, sizeof line, pipe.get())) {
    std::string hex(line);
    while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r'))
      hex.pop_back();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
      bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    out.push_back(bytes);
  }
  EXPECT_EQ(out.size(), expressions.size()) << "node failed: " << command;
  return out;
}

} // namespace leveldb_test
