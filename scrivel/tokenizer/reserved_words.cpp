/*
 * Decides whether a text is a reserved word or symbol through a perfect hash, so that a lookup
 * costs a few additions and one string comparison. The entries and the per-byte values are
 * compile-time data, and a table of pointers over them is built on the first lookup that needs it.
 * A lookup computes its slot just as the table did and then compares the entry found there with
 * the whole text. Entries, byte values and slot count depend on each other and have to be changed
 * together.
 */
#include "scrivel/tokenizer/reserved_words.h"

#include "scrivel/support/internal_error.h"

#include <array>
#include <cstdint>

namespace scrivel {
namespace {

struct Entry {
  std::string_view text;
  // False keeps the entry in its slot but makes the lookup answer as for an unknown word; "fn" and
  // "import" are such entries.
  bool reserved;
  bool keyword_function;
  bool method_allowed;
};

constexpr Entry reserved_entries[] = {
    {"?", true, false, false},        {"as", false, false, false},
    {"use", true, false, false},      {"case", true, false, false},
    {"async", true, false, false},    {"public", true, false, false},
    {"package", true, false, false},  {"super", true, false, false},
    {"#", true, false, false},        {"private", false, false, false},
    {"var", true, false, false},      {"protected", true, false, false},
    {"spawn", true, false, false},    {"shared", true, false, false},
    {"is", true, false, false},       {"===", true, false, false},
    {"sync", true, false, false},     {"curry", true, true, true},
    {"static", true, false, false},   {"default", true, false, false},
    {"!==", true, false, false},      {"is_shared", true, true, true},
    {"print", true, true, false},     {"#!", true, false, false},
    {"this", true, false, false},     {"is_def_var", true, true, false},
    {"thread", true, false, false},   {"?.", false, false, false},
    {"is_def_fn", true, true, false}, {"yield", true, false, false},
    {"fn", false, false, false},      {"new", true, false, false},
    {"call", true, true, true},       {"match", true, false, false},
    {"~", true, false, false},        {"!.", true, false, false},
    {"eval", true, true, false},      {"await", true, false, false},
    {":=", true, false, false},       {"...", true, false, false},
    {"null", true, false, false},     {"debug", true, true, false},
    {"@", true, false, false},        {"type_of", true, true, true},
    {"with", true, false, false},     {"<-", true, false, false},
    {"void", true, false, false},     {"import", false, false, false},
    {"--", true, false, false},       {"nil", true, false, false},
    {"exit", false, false, false},    {"export", false, false, false},
    {"<|", true, false, false},       {"$", true, false, false},
    {"->", true, false, false},       {"|>", true, false, false},
    {"module", true, false, false},   {"?[", false, false, false},
    {"Fn", true, true, false},        {"::<", true, false, false},
    {"++", true, false, false},       {":;", true, false, false},
    {"*)", true, false, false},       {"(*", true, false, false},
    {"go", true, false, false},       {"goto", true, false, false},
};

constexpr std::array<std::uint8_t, 256> make_assoc() {
  std::array<std::uint8_t, 256> b{};
  // The default equals slot_count, so one byte missing from the list below pushes the sum past the
  // last slot and the text is turned away without a table read.
  for (auto &v : b)
    v = 150;
  const std::pair<char, std::uint8_t> set[] = {
      {'!', 10}, {'#', 5},  {'$', 35}, {'(', 45}, {')', 35}, {'*', 30}, {'+', 30},
      {'-', 20}, {'.', 15}, {':', 35}, {';', 30}, {'<', 15}, {'=', 5},  {'>', 25},
      {'?', 0},  {'@', 25}, {'F', 65}, {'[', 40}, {'a', 0},  {'c', 0},  {'d', 0},
      {'e', 0},  {'f', 15}, {'g', 45}, {'h', 10}, {'i', 15}, {'l', 35}, {'m', 25},
      {'n', 10}, {'o', 50}, {'p', 0},  {'r', 5},  {'s', 0},  {'t', 15}, {'u', 0},
      {'v', 5},  {'w', 25}, {'x', 45}, {'y', 15}, {'|', 25}, {'~', 20}};
  for (auto [c, v] : set)
    b[static_cast<unsigned char>(c)] = v;
  return b;
}
constexpr auto assoc_values = make_assoc();
constexpr unsigned slot_count = 150;

unsigned slot_of(std::string_view t) {
  const unsigned b0 = assoc_values[static_cast<unsigned char>(t.front())];
  const unsigned bl = assoc_values[static_cast<unsigned char>(t.back())];
  // A single character has no t[1] to read and counts as both front and back: "#" gives 1 + 5 + 5
  // = 11.
  if (t.size() == 1)
    return 1 + b0 + bl;
  // "goto" gives 4 + 50 + 45 + 50 = 149, the last slot in range.
  return static_cast<unsigned>(t.size()) + assoc_values[static_cast<unsigned char>(t[1])] + b0 + bl;
}

struct Table {
  std::array<const Entry *, slot_count> slot{};
  Table() {
    for (const Entry &e : reserved_entries) {
      const unsigned h = slot_of(e.text);
      // Two entries in one slot would leave one of them impossible to find, so a clash made by
      // editing the entries or byte values is reported while the table is built.
      if (h >= slot_count || slot[h])
        internal_error("reserved word slots collide");
      slot[h] = &e;
    }
  }
};

const Table &table() {
  static const Table t;
  return t;
}

} // namespace

ReservedWord lookup_reserved_word(std::string_view text) {
  // slot_of reads the first byte, so empty text must leave here. The longest entry, "is_def_var",
  // has 10 characters.
  if (text.empty() || text.size() > 10)
    return {};
  const unsigned h = slot_of(text);
  if (h >= slot_count)
    return {};
  const Entry *e = table().slot[h];
  // A filled slot proves nothing by itself: "ape" hashes to 3 just as "use" does, and only the
  // text comparison tells them apart.
  if (!e || !e->reserved || e->text != text)
    return {};
  return {true, e->keyword_function, e->keyword_function && e->method_allowed};
}

} // namespace scrivel
