/*
 * Makes a minisign key pair, signs files with it and writes gzip-compressed tar archives by
 * running the minisign and python3 programs. Each run goes through one helper, which waits for the
 * child and throws with the log's text when the exit code isn't zero. A key object keeps its pair
 * and its tool logs in one folder, and signing reads the secret key from there. An archive is
 * described by a generated Python script, which gets the output path as its argument.
 */
#include "support/update_release.h"

#include <stdexcept>

namespace support {
namespace {

void run_tool(const std::vector<std::string> &argv, const std::filesystem::path &log) {
  auto child = ChildProcess::spawn(argv, log);
  if (child.wait() != 0)
    throw std::runtime_error(argv[0] + " failed: " + read_text_file(log));
}

} // namespace

MinisignKeys::MinisignKeys()
    : public_key_(dir_.path() / "update.pub"), secret_key_(dir_.path() / "update.key") {
  run_tool({"minisign", "-G", "-W", "-p", public_key_.string(), "-s", secret_key_.string()},
           dir_.path() / "keygen.log");
}

std::string MinisignKeys::public_key_line() const {
  // A minisign public key file has a comment line and then the key, so the text after the first
  // newline is taken. With no newline, `npos + 1` wraps to 0 and the whole text is used.
  std::string text = read_text_file(public_key_);
  auto nl = text.find('\n');
  std::string line = text.substr(nl + 1);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
    line.pop_back();
  return line;
}

void MinisignKeys::sign(const std::filesystem::path &file, const std::string &comment) const {
  run_tool({"minisign", "-S", "-s", secret_key_.string(), "-m", file.string(), "-t", comment},
           dir_.path() / "sign.log");
}

void write_tarball(const std::filesystem::path &out, const std::vector<ArchiveMember> &members) {
  TempDir work;
  std::string script = "import io, sys, tarfile\n"
                       "members = []\n";
  // Hex digits keep quotes, backslashes and newlines from ending the Python literal: `a'` becomes
  // 6127. With surrogateescape, bytes that aren't UTF-8 survive the round trip.
  auto quoted = [](const std::string &s) {
    std::string q = "bytes.fromhex('";
    static const char *hex = "0123456789abcdef";
    for (unsigned char c : s) {
      q += hex[c >> 4];
      q += hex[c & 15];
    }
    return q + "').decode('utf-8', 'surrogateescape')";
  };
  for (const auto &m : members) {
    // The kind travels as its enumerator's number, 0 for a file to 3 for a hard link, which the
    // script's branches match. The mode goes in decimal: 0644 becomes 420.
    script += "members.append((" + quoted(m.name) + ", " + quoted(m.content) + ", " +
              std::to_string(static_cast<int>(m.kind)) + ", " + std::to_string(m.mode) + "))\n";
  }
  script += "with tarfile.open(sys.argv[1], 'w:gz', format=tarfile.GNU_FORMAT) as tar:\n"
            "    for name, content, kind, mode in members:\n"
            "        info = tarfile.TarInfo(name)\n"
            "        info.mode = mode\n"
            "        data = None\n"
            "        if kind == 0:\n"
            "            data = content.encode('utf-8', 'surrogateescape')\n"
            "            info.size = len(data)\n"
            "        elif kind == 1:\n"
            "            info.type = tarfile.DIRTYPE\n"
            "        elif kind == 2:\n"
            "            info.type = tarfile.SYMTYPE\n"
            "            info.linkname = content\n"
            "        else:\n"
            "            info.type = tarfile.LNKTYPE\n"
            "            info.linkname = content\n"
            "        tar.addfile(info, io.BytesIO(data) if data is not None else None)\n";
  auto script_path = work.path() / "make_tar.py";
  write_text_file(script_path, script);
  run_tool({"python3", script_path.string(), out.string()}, work.path() / "tar.log");
}

} // namespace support
