/*
 * Writes a minidump of another process in two phases. First it copies the crash block, stops the
 * threads through ptrace, takes their registers and stacks, and lets them go. Then it builds the
 * whole dump in memory, placing contexts, stacks and names before the lists that refer to them by
 * offset, and writes it out in one go. The vectors for threads, stacks and their locations run in
 * parallel, so one index means the same thread in each of them.
 */
#include "platform/minidump_writer.h"

#include "base/read_file.h"
#include "platform/crash_handlers.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <elf.h>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/ptrace.h>
#include <sys/uio.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace selvor::platform {
namespace fs = std::filesystem;
namespace {

// Stream types of the minidump format and the Linux text streams.
constexpr std::uint32_t thread_list_stream = 3, module_list_stream = 4, memory_list_stream = 5,
                        exception_stream = 6, system_info_stream = 7, linux_cpu_info = 0x47670003,
                        linux_proc_status = 0x47670004, linux_cmd_line = 0x47670006,
                        linux_maps = 0x47670009;
// Size in bytes of the AMD64 context record that context_from fills; what it does not set stays
// zero.
constexpr std::size_t context_size = 1232;
// The most stack copied per thread, so 100 threads add at most 3200 KiB.
constexpr std::size_t stack_budget = 32 * 1024;

// The dump as it grows. The current length doubles as the file offset of the next byte, which is
// what the format calls an rva. Numbers go out in the machine's own byte order, little-endian on
// x86-64 as the format wants.
class Out {
public:
  std::uint32_t at() const { return static_cast<std::uint32_t>(bytes.size()); }
  void u8(std::uint8_t v) { bytes.push_back(static_cast<char>(v)); }
  void u16(std::uint16_t v) { raw(&v, 2); }
  void u32(std::uint32_t v) { raw(&v, 4); }
  void u64(std::uint64_t v) { raw(&v, 8); }
  void raw(const void *p, std::size_t n) { bytes.append(static_cast<const char *>(p), n); }
  void zeros(std::size_t n) { bytes.append(n, '\0'); }
  // At length 10 this adds 2 bytes; at 12 the outer remainder turns 4 into 0.
  void align4() { zeros((4 - bytes.size() % 4) % 4); }
  // Overwrites four bytes that must already have been written; it does not extend the buffer.
  void patch32(std::uint32_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
  std::string bytes;
};

struct Location {
  std::uint32_t size = 0, rva = 0;
};

// The result is shorter than asked, or empty, when the memory could not be read in full, so a
// caller that needs all of it must compare sizes.
std::string read_remote(int pid, std::uint64_t address, std::size_t size) {
  std::string buf(size, '\0');
  iovec local{buf.data(), size};
  // The address is the other process's: it is never used as a pointer here.
  iovec remote{reinterpret_cast<void *>(address), size}; // NOLINT(performance-no-int-to-ptr)
  ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
  buf.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return buf;
}

struct Mapping {
  std::uint64_t start = 0, end = 0, offset = 0;
  std::string perms, path;
};

std::vector<Mapping> read_maps(const std::string &text) {
  std::vector<Mapping> maps;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    Mapping m;
    char perms[8] = {};
    unsigned long long s = 0, e = 0, off = 0;
    int consumed = 0;
    // The skipped fields and %n do not count towards sscanf's result, so 4 means start, end,
    // permissions and offset were all read. The %n position falls just after the inode.
    if (std::sscanf(line.c_str(), "%llx-%llx %7s %llx %*s %*s%n", &s, &e, perms, &off, &consumed) <
        4)
      continue;
    m.start = s;
    m.end = e;
    m.offset = off;
    m.perms = perms;
    // The path is the rest of the line rather than another %s, so that a path with spaces stays
    // whole; an anonymous mapping gives an empty one.
    std::string rest = line.substr(static_cast<std::size_t>(consumed));
    auto first = rest.find_first_not_of(' ');
    m.path = first == std::string::npos ? "" : rest.substr(first);
    maps.push_back(m);
  }
  return maps;
}

// Bytes [at, at + size) of a file; fewer at its end.
std::string read_part(std::ifstream &in, std::uint64_t at, std::size_t size) {
  std::string buf(size, '\0');
  // An earlier read that hit the end leaves the stream in a failed state, and further reads would
  // fail without this.
  in.clear();
  in.seekg(static_cast<std::streamoff>(at));
  in.read(buf.data(), static_cast<std::streamsize>(size));
  buf.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  return buf;
}

// The GNU build id in an ELF file's notes, reading only its headers and notes.
std::string build_id_of(const fs::path &file) {
  std::ifstream in(file, std::ios::binary);
  std::string head = read_part(in, 0, sizeof(Elf64_Ehdr));
  if (head.size() < sizeof(Elf64_Ehdr) || head.compare(0, 4,
                                                       "\x7f"
                                                       "ELF") != 0)
    return {};
  Elf64_Ehdr eh;
  std::memcpy(&eh, head.data(), sizeof eh);
  std::string table =
      read_part(in, eh.e_phoff, static_cast<std::size_t>(eh.e_phnum) * eh.e_phentsize);
  for (int i = 0; i < eh.e_phnum; ++i) {
    std::size_t at = static_cast<std::size_t>(i) * eh.e_phentsize;
    if (at + sizeof(Elf64_Phdr) > table.size())
      break;
    Elf64_Phdr ph;
    std::memcpy(&ph, table.data() + at, sizeof ph);
    // Note segments above 1 MiB are passed over, which bounds what is read into memory.
    if (ph.p_type != PT_NOTE || ph.p_filesz > (1u << 20))
      continue;
    std::string notes = read_part(in, ph.p_offset, static_cast<std::size_t>(ph.p_filesz));
    std::size_t n = 0, end = notes.size();
    while (n + 12 <= end) {
      std::uint32_t namesz, descsz, type;
      std::memcpy(&namesz, notes.data() + n, 4);
      std::memcpy(&descsz, notes.data() + n + 4, 4);
      std::memcpy(&type, notes.data() + n + 8, 4);
      // A note is three 4-byte words, then the name and the description, each padded to a multiple
      // of 4. With namesz 4 and descsz 20 at n = 0, the name is at 12, the description at 16 and
      // the next note at 36.
      std::size_t name_at = n + 12, desc_at = name_at + ((namesz + 3) & ~3u);
      if (desc_at + descsz > end)
        break;
      // The name is compared with its closing zero byte, hence length 4. The id is returned as raw
      // bytes, not as hex.
      if (type == NT_GNU_BUILD_ID && namesz == 4 && notes.compare(name_at, 4, "GNU\0", 4) == 0)
        return notes.substr(desc_at, descsz);
      n = desc_at + ((descsz + 3) & ~3u);
    }
  }
  return {};
}

// The kernel's register order (user_regs_struct) into the format's CONTEXT_AMD64.
std::string context_from(const user_regs_struct &r) {
  std::string c(context_size, '\0');
  auto put64 = [&](std::size_t at, std::uint64_t v) { std::memcpy(c.data() + at, &v, 8); };
  auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(c.data() + at, &v, 4); };
  auto put16 = [&](std::size_t at, std::uint16_t v) { std::memcpy(c.data() + at, &v, 2); };
  put32(48, 0x100007); // AMD64: control, integer and segment registers
  put16(56, static_cast<std::uint16_t>(r.cs));
  put16(58, static_cast<std::uint16_t>(r.ds));
  put16(60, static_cast<std::uint16_t>(r.es));
  put16(62, static_cast<std::uint16_t>(r.fs));
  put16(64, static_cast<std::uint16_t>(r.gs));
  put16(66, static_cast<std::uint16_t>(r.ss));
  put32(68, static_cast<std::uint32_t>(r.eflags));
  // The order is the format's, not the kernel's: rax lands at 120, and rip, at index 16, lands at
  // 120 + 128 = 248.
  const std::uint64_t regs[] = {r.rax, r.rcx, r.rdx, r.rbx, r.rsp, r.rbp, r.rsi, r.rdi, r.r8,
                                r.r9,  r.r10, r.r11, r.r12, r.r13, r.r14, r.r15, r.rip};
  for (std::size_t i = 0; i < std::size(regs); ++i)
    put64(120 + 8 * i, regs[i]);
  return c;
}

// The signal frame's registers (REG_R8 .. REG_CR2 order of <sys/ucontext.h>).
user_regs_struct regs_from_block(const CrashContextBlock &b) {
  const std::uint64_t *g = b.registers;
  user_regs_struct r{};
  r.r8 = g[0];
  r.r9 = g[1];
  r.r10 = g[2];
  r.r11 = g[3];
  r.r12 = g[4];
  r.r13 = g[5];
  r.r14 = g[6];
  r.r15 = g[7];
  r.rdi = g[8];
  r.rsi = g[9];
  r.rbp = g[10];
  r.rbx = g[11];
  r.rdx = g[12];
  r.rax = g[13];
  r.rcx = g[14];
  r.rsp = g[15];
  r.rip = g[16];
  r.eflags = g[17];
  // This slot packs several segment registers; the low 16 bits are cs. The other segment registers
  // stay zero for the crashing thread.
  r.cs = g[18] & 0xFFFF;
  return r;
}

// A thread that could not be seized stays in the list with zero registers, and so without a stack,
// unless it is the crashing one.
struct ThreadState {
  int tid = 0;
  user_regs_struct regs{};
  bool seized = false;
};

// Thread ids are the folder names under /proc/<pid>/task; the list is empty when that folder
// cannot be opened.
std::vector<int> tasks_of(int pid) {
  std::vector<int> tids;
  std::error_code ec;
  for (const auto &e : fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "task", ec))
    tids.push_back(std::stoi(e.path().filename().string()));
  std::sort(tids.begin(), tids.end());
  return tids;
}

// PTRACE_SEIZE attaches without stopping the thread, so it takes the interrupt to stop it and the
// wait to know it has stopped; only then can its registers be read. __WALL makes the wait cover
// threads made by clone too.
void seize(ThreadState &t) {
  if (::ptrace(PTRACE_SEIZE, t.tid, nullptr, nullptr) != 0)
    return;
  t.seized = true;
  ::ptrace(PTRACE_INTERRUPT, t.tid, nullptr, nullptr);
  int status = 0;
  ::waitpid(t.tid, &status, __WALL);
  iovec io{&t.regs, sizeof t.regs};
  ::ptrace(PTRACE_GETREGSET, t.tid, reinterpret_cast<void *>(NT_PRSTATUS), &io);
}

Location put_string16(Out &out, const std::string &s) {
  out.align4();
  Location l{0, out.at()};
  std::u16string w(s.begin(), s.end());
  // The length is in bytes and leaves out the closing zero: "/bin" is stored as 8, followed by 10
  // bytes.
  out.u32(static_cast<std::uint32_t>(w.size() * 2));
  out.raw(w.data(), w.size() * 2);
  out.u16(0);
  return l;
}

} // namespace

std::expected<void, Error> write_minidump(const DumpRequest &req, const fs::path &file) {
  const fs::path proc = fs::path("/proc") / std::to_string(req.pid);
  CrashContextBlock block;
  std::string raw_block = read_remote(req.pid, req.block, sizeof block);
  // Checked before any thread is stopped, so this return has nothing to detach.
  if (raw_block.size() != sizeof block)
    return std::unexpected("could not read the crashed process: " +
                           std::string(std::strerror(errno)));
  std::memcpy(&block, raw_block.data(), sizeof block);

  std::vector<ThreadState> threads;
  for (int tid : tasks_of(req.pid))
    threads.push_back({tid, {}, false});
  for (auto &t : threads)
    seize(t);
  // What ptrace reports for the crashing thread is where it stands now, after the fault. The
  // registers saved in the block are those of the fault itself, and its stack below is read from
  // them. This must therefore come after seizing, which fills regs.
  for (auto &t : threads)
    if (t.tid == req.tid)
      t.regs = regs_from_block(block);

  const std::string maps_text = whole_file_if_readable(proc / "maps").value_or("");
  const auto maps = read_maps(maps_text);
  // Gives 0 for an address in no mapping, which makes the stack copy below empty.
  auto mapping_end = [&](std::uint64_t sp) -> std::uint64_t {
    for (const auto &m : maps)
      if (sp >= m.start && sp < m.end)
        return m.end;
    return 0;
  };
  // Stacks: from just below the pointer (the red zone) up to the budget or the mapping's end.
  std::vector<std::pair<std::uint64_t, std::string>> stacks;
  for (const auto &t : threads) {
    std::uint64_t sp = t.regs.rsp, end = mapping_end(sp);
    // Guards against wrapping below zero. For sp 0x7ffd1000 the copy starts at 0x7ffd0f80; if the
    // mapping ends at 0x7ffd3000, that is 8320 bytes, within the budget.
    std::uint64_t from = sp >= 128 ? sp - 128 : 0;
    std::string bytes;
    if (end > from)
      bytes =
          read_remote(req.pid, from,
                      static_cast<std::size_t>(std::min<std::uint64_t>(end - from, stack_budget)));
    // Added even when empty, to keep the index in step with threads.
    stacks.emplace_back(from, std::move(bytes));
  }
  // Only after the last stack copy may the threads run again, or registers and stacks would no
  // longer match.
  for (auto &t : threads)
    if (t.seized)
      ::ptrace(PTRACE_DETACH, t.tid, nullptr, nullptr);

  // Modules: each file mapped from offset 0, spanning all its mappings.
  struct Module {
    std::uint64_t base, end;
    std::string path, build_id;
  };
  std::vector<Module> modules;
  std::map<std::string, std::size_t> by_path;
  for (const auto &m : maps) {
    // Leaves out anonymous memory and special entries such as [stack] and [vdso].
    if (m.path.empty() || m.path[0] != '/')
      continue;
    auto it = by_path.find(m.path);
    if (it == by_path.end()) {
      // A file enters the list with its mapping of offset 0, which gives the base; later mappings
      // only extend the end. With 1000-2000 at offset 0 and 2000-5000 at offset 1000, the module
      // spans 1000-5000.
      if (m.offset != 0)
        continue;
      by_path[m.path] = modules.size();
      modules.push_back({m.start, m.end, m.path, build_id_of(m.path)});
    } else {
      modules[it->second].end = std::max(modules[it->second].end, m.end);
    }
  }

  Out out;
  // Must equal the number of stream() calls below: five binary streams and four texts. The
  // directory is reserved by this count, and one call more would patch over the data after it.
  constexpr std::uint32_t stream_count = 9;
  out.u32(0x504d444d); // "MDMP"
  out.u32(0xa793);
  out.u32(stream_count);
  // Offset of the directory, which is the size of this header: six 4-byte fields and one of 8.
  out.u32(32);
  out.u32(0);
  out.u32(static_cast<std::uint32_t>(::time(nullptr)));
  out.u64(0);
  const std::uint32_t directory = out.at();
  // Reserved now and filled in by stream() as each part is finished: 9 entries of type, size and
  // offset, 108 bytes.
  out.zeros(12 * stream_count);
  std::uint32_t slot = 0;
  // Call it right after writing a stream's content, as the size is everything from rva to the
  // current end.
  auto stream = [&](std::uint32_t type, std::uint32_t rva) {
    std::uint32_t at = directory + 12 * slot++;
    out.patch32(at, type);
    out.patch32(at + 4, out.at() - rva);
    out.patch32(at + 8, rva);
  };

  // Thread contexts and stack bytes first, so the lists can point at them.
  std::vector<Location> contexts, stack_at;
  contexts.reserve(threads.size());
  stack_at.reserve(threads.size());
  for (std::size_t i = 0; i < threads.size(); ++i) {
    out.align4();
    contexts.push_back({static_cast<std::uint32_t>(context_size), out.at()});
    out.bytes += context_from(threads[i].regs);
    stack_at.push_back({static_cast<std::uint32_t>(stacks[i].second.size()), out.at()});
    out.bytes += stacks[i].second;
  }
  std::vector<Location> names;
  names.reserve(modules.size());
  for (const auto &m : modules)
    names.push_back(put_string16(out, m.path));
  std::vector<Location> cv;
  for (const auto &m : modules) {
    out.align4();
    // A module without a build id still gets a record, of just the 4-byte signature; a 20-byte id
    // makes it 24.
    cv.push_back({static_cast<std::uint32_t>(4 + m.build_id.size()), out.at()});
    out.u32(0x4c457042); // "BpEL": an ELF build id
    out.bytes += m.build_id;
  }

  out.align4();
  std::uint32_t start = out.at();
  out.u16(9); // AMD64
  out.u16(6);
  out.u16(0);
  // The field is a single byte, so larger processor counts are capped at 255.
  out.u8(static_cast<std::uint8_t>(std::min<long>(255, ::sysconf(_SC_NPROCESSORS_ONLN))));
  out.u8(1);
  out.u32(0);
  out.u32(0);
  out.u32(0);
  out.u32(0x8201); // Linux
  out.u32(0);
  out.u16(0);
  out.u16(0);
  out.zeros(24);
  stream(system_info_stream, start);

  start = out.at();
  // The count is followed by 48 bytes per thread, with no padding between; two threads make a
  // stream of 100 bytes.
  out.u32(static_cast<std::uint32_t>(threads.size()));
  for (std::size_t i = 0; i < threads.size(); ++i) {
    out.u32(static_cast<std::uint32_t>(threads[i].tid));
    out.u32(0);
    out.u32(0);
    out.u32(0);
    out.u64(0);
    out.u64(stacks[i].first);
    out.u32(stack_at[i].size);
    out.u32(stack_at[i].rva);
    out.u32(contexts[i].size);
    out.u32(contexts[i].rva);
  }
  stream(thread_list_stream, start);

  start = out.at();
  out.u32(static_cast<std::uint32_t>(modules.size()));
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // Each entry is 108 bytes and must keep that size, since readers step through the list by it.
    // The 52 zeros fill the version information, which ELF files do not have in this form.
    out.u64(modules[i].base);
    out.u32(static_cast<std::uint32_t>(modules[i].end - modules[i].base));
    out.u32(0);
    out.u32(0);
    out.u32(names[i].rva);
    out.zeros(52);
    out.u32(cv[i].size);
    out.u32(cv[i].rva);
    out.zeros(8 + 16);
  }
  stream(module_list_stream, start);

  // Refers to the same stack bytes as the thread list, so they are stored once.
  start = out.at();
  out.u32(static_cast<std::uint32_t>(threads.size()));
  for (std::size_t i = 0; i < threads.size(); ++i) {
    out.u64(stacks[i].first);
    out.u32(stack_at[i].size);
    out.u32(stack_at[i].rva);
  }
  stream(memory_list_stream, start);

  start = out.at();
  std::size_t crashing = 0;
  for (std::size_t i = 0; i < threads.size(); ++i)
    if (threads[i].tid == req.tid)
      crashing = i;
  out.u32(static_cast<std::uint32_t>(req.tid));
  out.u32(0);
  out.u32(req.code);
  out.u32(0);
  out.u64(0);
  // Where the block holds no fault address, the instruction pointer of the crash stands in for it.
  out.u64(block.address ? block.address : threads.empty() ? 0 : threads[crashing].regs.rip);
  // One parameter is used, the block's code; the format has 15 slots, so 14 zero ones follow.
  out.u32(1);
  out.u32(0);
  out.u64(static_cast<std::uint64_t>(block.code));
  out.zeros(14 * 8);
  out.u32(threads.empty() ? 0 : contexts[crashing].size);
  out.u32(threads.empty() ? 0 : contexts[crashing].rva);
  stream(exception_stream, start);

  // The process's environment is left out: it may hold secrets.
  const std::pair<std::uint32_t, std::string> texts[] = {
      {linux_cpu_info, whole_file_if_readable("/proc/cpuinfo").value_or("")},
      {linux_proc_status, whole_file_if_readable(proc / "status").value_or("")},
      {linux_cmd_line, whole_file_if_readable(proc / "cmdline").value_or("")},
      {linux_maps, maps_text}};
  // A text that could not be read is written as an empty stream, so that its directory entry is
  // still filled.
  for (const auto &[type, text] : texts) {
    out.align4();
    start = out.at();
    out.bytes += text;
    stream(type, start);
  }

  std::ofstream f(file, std::ios::binary | std::ios::trunc);
  f.write(out.bytes.data(), static_cast<std::streamsize>(out.bytes.size()));
  // Closing flushes what is buffered, so a full disk may show only here; the check has to come
  // after it.
  f.close();
  if (!f)
    return std::unexpected("could not write " + file.string());
  return {};
}

} // namespace selvor::platform
