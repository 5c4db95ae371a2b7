/*
 * Declares the constant arrays that generated test values are drawn from: plain words, and small
 * records for countries, currencies and IBANs. Each entry refers to its text through string views,
 * so the characters must outlive the arrays, as string literals do. The length is part of each
 * array's type, so changing a list means changing the number here and in its definition together.
 */
#pragma once

#include <array>
#include <string_view>

// Read-only word lists of the made-up test data; each size sets the modulus of its draw.
namespace selvor::words {

using W = std::string_view;

// A definition with fewer initialisers than the declared length still compiles: the remaining
// elements become empty views, and a draw could then return an empty word. Too many initialisers
// are a compile error.
extern const std::array<W, 32> first_names;
extern const std::array<W, 32> last_names;
extern const std::array<W, 5> name_prefixes;
extern const std::array<W, 11> name_suffixes;
extern const std::array<W, 21> job_descriptors;
extern const std::array<W, 31> job_areas;
extern const std::array<W, 23> job_types;
extern const std::array<W, 128> language_codes;
extern const std::array<W, 32> cities;
extern const std::array<W, 20> street_words;
extern const std::array<W, 10> street_kinds;
extern const std::array<W, 8> bank_account_names;
extern const std::array<W, 4> transaction_types;
extern const std::array<W, 24> colour_names;
extern const std::array<W, 22> departments;
extern const std::array<W, 17> product_adjectives;
extern const std::array<W, 13> product_materials;
extern const std::array<W, 24> products;
extern const std::array<W, 6> company_suffixes;
extern const std::array<W, 20> catch_phrase_adjectives;
extern const std::array<W, 24> catch_phrase_descriptors;
extern const std::array<W, 20> catch_phrase_nouns;
extern const std::array<W, 20> bs_adjectives;
extern const std::array<W, 20> bs_buzzwords;
extern const std::array<W, 20> bs_nouns;
extern const std::array<W, 14> database_columns;
extern const std::array<W, 24> database_types;
extern const std::array<W, 8> database_collations;
extern const std::array<W, 6> database_engines;
extern const std::array<W, 29> tech_abbreviations;
extern const std::array<W, 18> tech_adjectives;
extern const std::array<W, 24> tech_nouns;
extern const std::array<W, 18> tech_verbs;
extern const std::array<W, 16> tech_ing_verbs;
extern const std::array<W, 12> email_users;
extern const std::array<W, 8> email_domain_words;
extern const std::array<W, 5> email_suffixes;
extern const std::array<W, 16> domain_words;
extern const std::array<W, 7> domain_suffixes;
extern const std::array<W, 33> directories;
extern const std::array<W, 16> file_words;
extern const std::array<W, 24> file_extensions;
extern const std::array<W, 12> common_file_extensions;
extern const std::array<W, 19> mime_types;
extern const std::array<W, 5> common_file_types;
extern const std::array<W, 8> file_types;
extern const std::array<W, 30> general_words;
extern const std::array<W, 46> lorem_words;
extern const std::array<W, 7> weekdays;
extern const std::array<W, 12> months;
extern const std::array<W, 6> user_agent_platforms;

struct Country {
  W code;
  W name;
};
extern const std::array<Country, 38> countries;

// All three members have the same type, so an initialiser that swaps the name and the symbol
// compiles without a complaint.
struct Currency {
  W code;
  W name;
  W symbol;
};
extern const std::array<Currency, 20> currencies;

// Both numbers are plain ints filled in member order, so swapping letters and digits in an entry
// also goes unnoticed by the compiler.
struct IbanCountry {
  W code;
  int letters;
  int digits;
};
extern const std::array<IbanCountry, 6> iban_countries;

} // namespace selvor::words
