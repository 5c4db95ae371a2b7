/*
 * Holds constant tables of words and small records from which sample names, addresses, products,
 * phrases, file names and the like can be put together. There is no logic here, and no table
 * refers to another, so entries taken from two tables agree only if the code that joins them sees
 * to it. Each array's type states its length: one entry too many does not compile, while a missing
 * one can leave a value-initialised element at the end, so change the number together with the
 * list.
 */
#include "domain/dynamic/word_lists.h"

namespace selvor::words {

// "Quinn" stands here and in last_names, so separate picks from the two lists can give "Quinn
// Quinn".
const std::array<W, 32> first_names{
    "Aaliyah", "Amara",   "Avery", "Benjamin", "Chloe",   "Daniel", "Elena", "Ethan",
    "Fatima",  "Gabriel", "Hana",  "Isaac",    "Jasmine", "Kai",    "Leila", "Lucas",
    "Maya",    "Mateo",   "Nadia", "Noah",     "Olivia",  "Omar",   "Priya", "Quinn",
    "Rosa",    "Samuel",  "Sofia", "Theo",     "Uma",     "Victor", "Yara",  "Zane"};
const std::array<W, 32> last_names{
    "Adams",   "Ahmed",  "Bennett", "Brooks", "Carter", "Chen",   "Diaz",   "Evans",
    "Fischer", "Garcia", "Hughes",  "Ito",    "Jensen", "Kim",    "Lopez",  "Mensah",
    "Murphy",  "Nguyen", "Okafor",  "Patel",  "Quinn",  "Rossi",  "Santos", "Schmidt",
    "Silva",   "Tanaka", "Turner",  "Usman",  "Vargas", "Walker", "Young",  "Zhang"};
// The period belongs to the entry and "Miss" has none, so joining code adds a space and no
// punctuation.
const std::array<W, 5> name_prefixes{"Mr.", "Mrs.", "Ms.", "Miss", "Dr."};
// Only "Jr." and "Sr." carry a period; the numerals and degrees are written without one.
const std::array<W, 11> name_suffixes{"Jr.", "Sr.", "I",   "II",  "III", "IV",
                                      "V",   "MD",  "DDS", "PhD", "DVM"};
// Works as the first of three parts with job_areas and job_types: one entry from each reads as a
// title, such as "Senior Data Analyst", and the lists allow 21 x 31 x 23 = 14,973 of them.
const std::array<W, 21> job_descriptors{
    "Central", "Chief",  "Corporate", "Customer",  "Direct",   "District",      "Dynamic",
    "Forward", "Future", "Global",    "Human",     "Internal", "International", "Investor",
    "Lead",    "Legacy", "National",  "Principal", "Product",  "Regional",      "Senior"};
const std::array<W, 31> job_areas{
    "Accountability", "Applications", "Brand",      "Communications", "Configuration",
    "Creative",       "Data",         "Directives", "Division",       "Factors",
    "Functionality",  "Group",        "Identity",   "Implementation", "Infrastructure",
    "Integration",    "Interactions", "Intranet",   "Marketing",      "Markets",
    "Metrics",        "Mobility",     "Operations", "Optimization",   "Paradigm",
    "Program",        "Quality",      "Research",   "Response",       "Security",
    "Solutions"};
const std::array<W, 23> job_types{
    "Administrator", "Agent",       "Analyst",        "Architect",  "Assistant", "Associate",
    "Consultant",    "Coordinator", "Designer",       "Developer",  "Director",  "Engineer",
    "Executive",     "Facilitator", "Liaison",        "Manager",    "Officer",   "Orchestrator",
    "Planner",       "Producer",    "Representative", "Specialist", "Strategist"};
// Two-letter language codes in lower case, sorted. The codes in countries are upper case, and
// equal letters need not be related: "ar" is Arabic, while "AR" is Argentina.
const std::array<W, 128> language_codes{
    "af", "am", "an", "ar", "as", "av", "ay", "az", "ba", "be", "bg", "bh", "bi", "bm", "bn", "bo",
    "br", "bs", "ca", "ce", "ch", "co", "cr", "cs", "cu", "cv", "cy", "da", "de", "dv", "dz", "ee",
    "el", "en", "eo", "es", "et", "eu", "fa", "ff", "fi", "fj", "fo", "fr", "fy", "ga", "gd", "gl",
    "gn", "gu", "gv", "ha", "he", "hi", "ho", "hr", "ht", "hu", "hy", "hz", "ia", "id", "ie", "ig",
    "ii", "ik", "io", "is", "it", "iu", "ja", "jv", "ka", "kg", "ki", "kj", "kk", "kl", "km", "kn",
    "ko", "kr", "ks", "ku", "kv", "kw", "ky", "la", "lb", "lg", "li", "ln", "lo", "lt", "lu", "lv",
    "mg", "mh", "mi", "mk", "ml", "mn", "mr", "ms", "mt", "my", "na", "nb", "nd", "ne", "ng", "nl",
    "nn", "no", "nr", "nv", "ny", "oc", "oj", "om", "or", "os", "pa", "pi", "pl", "ps", "pt", "qu"};
// A city carries no country here, so a city and a country picked separately need not belong
// together, as with Oslo and Japan. "Cape Town" holds a space, so an entry is not always one
// token.
const std::array<W, 32> cities{
    "Amsterdam", "Auckland",  "Austin",  "Barcelona",  "Berlin", "Bogota",    "Boston",
    "Cairo",     "Cape Town", "Chicago", "Copenhagen", "Dublin", "Edinburgh", "Helsinki",
    "Istanbul",  "Kyoto",     "Lagos",   "Lisbon",     "London", "Madrid",    "Melbourne",
    "Montreal",  "Mumbai",    "Nairobi", "Oslo",       "Paris",  "Prague",    "Seoul",
    "Singapore", "Toronto",   "Vienna",  "Zurich"};
// Combined with street_kinds this gives 20 x 10 = 200 street names, such as "Maple Avenue". House
// numbers are not part of either list.
const std::array<W, 20> street_words{
    "Maple", "Oak",  "Cedar", "Pine", "Elm",    "Willow", "Birch",  "Aspen",  "Chestnut", "Hickory",
    "Lake",  "Hill", "River", "Park", "Meadow", "Forest", "Sunset", "Spring", "Highland", "Harbor"};
const std::array<W, 10> street_kinds{"Street", "Avenue",    "Road", "Lane",  "Drive",
                                     "Court",  "Boulevard", "Way",  "Place", "Terrace"};
// Every entry already ends in "Account", so text built around one should not add that word again.
const std::array<W, 8> bank_account_names{
    "Checking Account",  "Savings Account",     "Money Market Account",  "Investment Account",
    "Home Loan Account", "Credit Card Account", "Personal Loan Account", "Auto Loan Account"};
const std::array<W, 4> transaction_types{"deposit", "withdrawal", "payment", "invoice"};
// Lower-case single words, each of which is also a CSS colour keyword; keep to that set if the
// value may end up in a style sheet.
const std::array<W, 24> colour_names{"red",    "orange", "yellow",  "green", "blue",   "indigo",
                                     "violet", "purple", "pink",    "brown", "black",  "white",
                                     "gray",   "cyan",   "magenta", "lime",  "teal",   "navy",
                                     "maroon", "olive",  "silver",  "gold",  "salmon", "turquoise"};
// "Shoes" is a department as well as an entry of products, so the text alone does not tell which
// list it came from.
const std::array<W, 22> departments{
    "Books", "Movies",  "Music",  "Games",    "Electronics", "Computers", "Home", "Garden",
    "Tools", "Grocery", "Health", "Beauty",   "Toys",        "Kids",      "Baby", "Clothing",
    "Shoes", "Jewelry", "Sports", "Outdoors", "Automotive",  "Industrial"};
// Goes before a material and a product, as in "Sleek Steel Chair": 17 x 13 x 24 = 5,304
// combinations with product_materials and products.
const std::array<W, 17> product_adjectives{
    "Small",     "Ergonomic", "Rustic",  "Intelligent", "Gorgeous", "Incredible",
    "Fantastic", "Practical", "Sleek",   "Awesome",     "Generic",  "Handcrafted",
    "Handmade",  "Licensed",  "Refined", "Unbranded",   "Tasty"};
// "Soft", "Fresh" and "Frozen" are not materials but fill the same middle place in a product name,
// so do not treat an entry as a substance.
const std::array<W, 13> product_materials{"Steel",   "Wooden", "Concrete", "Plastic", "Cotton",
                                          "Granite", "Rubber", "Metal",    "Soft",    "Fresh",
                                          "Frozen",  "Bronze", "Marble"};
// Singular and plural nouns are mixed ("Chair", "Gloves", "Chips"), so a sentence with "a" or "is"
// around an entry will not suit them all.
const std::array<W, 24> products{"Chair",  "Car",    "Computer", "Keyboard", "Mouse",    "Bike",
                                 "Ball",   "Gloves", "Pants",    "Shirt",    "Table",    "Shoes",
                                 "Hat",    "Towels", "Soap",     "Tuna",     "Chicken",  "Fish",
                                 "Cheese", "Bacon",  "Pizza",    "Salad",    "Sausages", "Chips"};
// Written to follow a name after a space, which is why "and Sons" begins in lower case: "Murphy
// and Sons". The abbreviations have no period.
const std::array<W, 6> company_suffixes{"Inc", "LLC", "Group", "Ltd", "and Sons", "PLC"};
// These begin with a capital because they open the phrase; catch_phrase_descriptors and
// catch_phrase_nouns follow, as in "Balanced coherent framework". The three lists allow 20 x 24 x
// 20 = 9,600 phrases.
const std::array<W, 20> catch_phrase_adjectives{
    "Adaptive",     "Advanced",         "Ameliorated",  "Assimilated",   "Automated",
    "Balanced",     "Business-focused", "Centralized",  "Cloned",        "Compatible",
    "Configurable", "Cross-platform",   "Customizable", "Decentralized", "Devolved",
    "Digitized",    "Distributed",      "Diverse",      "Enhanced",      "Ergonomic"};
const std::array<W, 24> catch_phrase_descriptors{"24/7",
                                                 "Multi-layered",
                                                 "Multi-tiered",
                                                 "actuating",
                                                 "analyzing",
                                                 "asymmetric",
                                                 "asynchronous",
                                                 "attitude-oriented",
                                                 "background",
                                                 "bandwidth-monitored",
                                                 "bi-directional",
                                                 "bifurcated",
                                                 "bottom-line",
                                                 "clear-thinking",
                                                 "client-driven",
                                                 "client-server",
                                                 "coherent",
                                                 "cohesive",
                                                 "composite",
                                                 "context-sensitive",
                                                 "contextually-based",
                                                 "dedicated",
                                                 "demand-driven",
                                                 "didactic"};
const std::array<W, 20> catch_phrase_nouns{
    "access",     "application", "architecture", "array",       "attitude",
    "benchmark",  "capability",  "challenge",    "circuit",     "collaboration",
    "complexity", "concept",     "database",     "definition",  "emulation",
    "encoding",   "extranet",    "firmware",     "flexibility", "framework"};
const std::array<W, 20> bs_adjectives{
    "clicks-and-mortar", "collaborative", "compelling", "cross-media", "cutting-edge",
    "distributed",       "dynamic",       "efficient",  "end-to-end",  "enterprise",
    "extensible",        "frictionless",  "front-end",  "global",      "granular",
    "holistic",          "impactful",     "innovative", "integrated",  "interactive"};
// Verbs in the base form, "architect" included, so that a phrase can start with one and go on with
// bs_adjectives and bs_nouns: "leverage dynamic content".
const std::array<W, 20> bs_buzzwords{"implement", "utilize",     "integrate",   "streamline",
                                     "optimize",  "evolve",      "transform",   "embrace",
                                     "enable",    "orchestrate", "leverage",    "reinvent",
                                     "aggregate", "architect",   "enhance",     "incentivize",
                                     "morph",     "empower",     "envisioneer", "monetize"};
// Each noun is a plural or is used without an article, such as "bandwidth" or "convergence". A
// countable singular would read wrongly straight after a verb and an adjective.
const std::array<W, 20> bs_nouns{
    "action-items",    "bandwidth",       "channels",    "communities", "content",
    "convergence",     "deliverables",    "e-business",  "e-commerce",  "experiences",
    "functionalities", "infrastructures", "initiatives", "interfaces",  "markets",
    "methodologies",   "metrics",         "mindshare",   "models",      "networks"};
// "group" is a reserved word in SQL, so it needs quoting when used as a column name in a
// statement. The two timestamp names are camel case, which matters where names are compared by
// case.
const std::array<W, 14> database_columns{"id",     "title",  "name",      "email",    "phone",
                                         "token",  "group",  "category",  "password", "comment",
                                         "avatar", "status", "createdAt", "updatedAt"};
// Bare MySQL type names without arguments. Some are not complete column definitions by themselves:
// "varchar" needs a length there, and "enum" and "set" need a list of values.
const std::array<W, 24> database_types{
    "int",     "varchar", "text",   "date",     "smallint", "mediumint", "tinyint",   "bigint",
    "decimal", "float",   "double", "real",     "bit",      "boolean",   "serial",    "blob",
    "binary",  "enum",    "set",    "geometry", "point",    "datetime",  "timestamp", "time"};
// In MySQL a collation belongs to the character set named by its prefix, so "cp1251_bin" goes with
// cp1251 and cannot be combined with utf8.
const std::array<W, 8> database_collations{"utf8_unicode_ci", "utf8_general_ci",  "utf8_bin",
                                           "ascii_bin",       "ascii_general_ci", "cp1250_bin",
                                           "cp1251_bin",      "cp1257_bin"};
// MySQL storage engines, in the mixed capitals that MySQL itself uses to display them.
const std::array<W, 6> database_engines{"InnoDB", "MyISAM",    "MEMORY",
                                        "CSV",    "BLACKHOLE", "ARCHIVE"};
const std::array<W, 29> tech_abbreviations{
    "TCP", "HTTP", "SDD", "RAM", "GB",  "CSS",  "SSL",  "AGP", "SQL", "FTP",
    "PCI", "AI",   "ADP", "RSS", "XML", "EXE",  "COM",  "HDD", "THX", "SMTP",
    "SMS", "USB",  "PNG", "SAS", "IB",  "SCSI", "JSON", "XSS", "JBOD"};
// "solid state" holds a space, as does "hard drive" in tech_nouns, so splitting a finished
// sentence on spaces does not give back the entries.
const std::array<W, 18> tech_adjectives{
    "auxiliary",      "primary",   "back-end", "digital", "open-source", "virtual",
    "cross-platform", "redundant", "online",   "haptic",  "multi-byte",  "bluetooth",
    "wireless",       "1080p",     "neural",   "optical", "solid state", "mobile"};
const std::array<W, 24> tech_nouns{"driver",  "protocol", "bandwidth", "panel",       "microchip",
                                   "program", "port",     "card",      "array",       "interface",
                                   "system",  "sensor",   "firewall",  "hard drive",  "pixel",
                                   "alarm",   "feed",     "monitor",   "application", "transmitter",
                                   "bus",     "circuit",  "capacitor", "matrix"};
// Base forms, for use after words such as "to" or "we can". "program" is in tech_nouns too, so one
// sentence can hold it in both roles.
const std::array<W, 18> tech_verbs{"back up",  "bypass",    "hack",       "override", "compress",
                                   "copy",     "navigate",  "index",      "connect",  "generate",
                                   "quantify", "calculate", "synthesize", "input",    "transmit",
                                   "program",  "reboot",    "parse"};
// Not parallel to tech_verbs, which also has "input" and "reboot". The two lists agree up to index
// 12 ("synthesize", "synthesizing"), but index 13 is "input" there and "transmitting" here, so
// never use one index for both.
const std::array<W, 16> tech_ing_verbs{"backing up",   "bypassing",    "hacking",     "overriding",
                                       "compressing",  "copying",      "navigating",  "indexing",
                                       "connecting",   "generating",   "quantifying", "calculating",
                                       "synthesizing", "transmitting", "programming", "parsing"};
// Lower-case local parts for an address. The dot in "api.user" is valid because it stands between
// other characters; an entry starting or ending with a dot would need quoting.
const std::array<W, 12> email_users{"alex", "amanda", "api.user", "ben",   "chris",  "dana",
                                    "eli",  "frank",  "grace",    "hello", "jordan", "sam"};
// The same eight words, in the same order, that open domain_words. With 12 users and 5 suffixes
// they allow 12 x 8 x 5 = 480 addresses.
const std::array<W, 8> email_domain_words{"acme",  "apex",  "bluebird", "cobalt",
                                          "delta", "ember", "fjord",    "granite"};
// No leading dot, so the joining code supplies it: "acme" and "test" become "acme.test". The
// "test" domain is reserved for testing, while the other four are real top-level domains.
const std::array<W, 5> email_suffixes{"com", "net", "org", "io", "test"};
const std::array<W, 16> domain_words{
    "acme",   "apex", "bluebird", "cobalt",  "delta", "ember",    "fjord",  "granite",
    "harbor", "iris", "juniper",  "kestrel", "lumen", "meridian", "nimbus", "orchid"};
const std::array<W, 7> domain_suffixes{"com", "net", "org", "io", "biz", "info", "name"};
// Absolute paths, Linux and macOS mixed, without a trailing slash. A separator must be put before
// a file name: "/var/log" and "notes.txt" make "/var/log/notes.txt". Adding a slash to an entry
// would double it.
const std::array<W, 33> directories{
    "/Applications", "/bin",     "/boot",    "/dev",         "/etc",     "/home",      "/lib",
    "/Library",      "/media",   "/mnt",     "/net",         "/opt",     "/private",   "/proc",
    "/root",         "/run",     "/sbin",    "/srv",         "/sys",     "/System",    "/tmp",
    "/Users",        "/usr",     "/usr/bin", "/usr/include", "/usr/lib", "/usr/local", "/usr/share",
    "/var",          "/var/lib", "/var/log", "/var/mail",    "/var/tmp"};
const std::array<W, 16> file_words{"report",   "invoice", "summary", "notes",    "draft",  "backup",
                                   "photo",    "budget",  "agenda",  "contract", "manual", "resume",
                                   "schedule", "slides",  "export",  "archive"};
// Written without the dot, so that an entry can stand alone or follow a name: "report", a dot and
// "pdf" make "report.pdf".
const std::array<W, 24> file_extensions{
    "mp4", "mp3", "gif", "png", "jpg",  "jpeg", "pdf",  "txt", "csv", "json", "xml",  "html",
    "zip", "gz",  "tar", "doc", "docx", "xls",  "xlsx", "ppt", "wav", "svg",  "webp", "md"};
// Every entry is also in file_extensions; keep it so when adding one, or the shorter list stops
// being a subset of the full one.
const std::array<W, 12> common_file_extensions{"mp4", "mp3", "gif", "png",  "jpg",  "jpeg",
                                               "pdf", "txt", "csv", "json", "html", "zip"};
// Not aligned with file_extensions by position: index 0 is "application/json" here and "mp4"
// there. A matching pair needs a mapping, not a shared index.
const std::array<W, 19> mime_types{
    "application/json", "application/pdf",  "application/xml",
    "application/zip",  "application/gzip", "application/octet-stream",
    "text/plain",       "text/html",        "text/csv",
    "text/css",         "image/png",        "image/jpeg",
    "image/gif",        "image/svg+xml",    "image/webp",
    "audio/mpeg",       "audio/wav",        "video/mp4",
    "video/webm"};
// These are exactly the parts before the slash found in mime_types. file_types holds them too and
// adds "message", "model" and "multipart".
const std::array<W, 5> common_file_types{"video", "audio", "image", "text", "application"};
const std::array<W, 8> file_types{"application", "audio",     "image", "message",
                                  "model",       "multipart", "text",  "video"};
const std::array<W, 30> general_words{
    "amber",  "anchor",  "bridge", "canyon", "cascade", "cedar",   "comet",  "coral",
    "dawn",   "drift",   "ember",  "fable",  "falcon",  "glacier", "harbor", "horizon",
    "island", "lantern", "meadow", "nectar", "orbit",   "pebble",  "quartz", "ripple",
    "summit", "thunder", "tundra", "velvet", "willow",  "zephyr"};
// Each word is listed once, although the familiar passage repeats some, such as "ut" and "in".
// Entries are lower case without punctuation, so a sentence gets its capital and period from the
// code that joins them.
const std::array<W, 46> lorem_words{"lorem",      "ipsum",        "dolor",
                                    "sit",        "amet",         "consectetur",
                                    "adipiscing", "elit",         "sed",
                                    "do",         "eiusmod",      "tempor",
                                    "incididunt", "ut",           "labore",
                                    "et",         "dolore",       "magna",
                                    "aliqua",     "enim",         "ad",
                                    "minim",      "veniam",       "quis",
                                    "nostrud",    "exercitation", "ullamco",
                                    "laboris",    "nisi",         "aliquip",
                                    "ex",         "ea",           "commodo",
                                    "consequat",  "duis",         "aute",
                                    "irure",      "in",           "reprehenderit",
                                    "voluptate",  "velit",        "esse",
                                    "cillum",     "fugiat",       "nulla",
                                    "pariatur"};
// Monday is index 0, whereas C's tm_wday and the c_encoding of std::chrono::weekday count Sunday
// as 0. Friday is 5 in that count but index 4 here; iso_encoding() minus 1 gives the right index
// for all seven days.
const std::array<W, 7> weekdays{"Monday", "Tuesday",  "Wednesday", "Thursday",
                                "Friday", "Saturday", "Sunday"};
// In calendar order from index 0, while std::chrono::month counts from 1, so subtract 1: March is
// month 3 and index 2.
const std::array<W, 12> months{"January",   "February", "March",    "April",
                               "May",       "June",     "July",     "August",
                               "September", "October",  "November", "December"};
// The text that goes between the parentheses after "Mozilla/5.0" in a browser's user agent string.
// The parentheses are not included, and the semicolons are part of the value.
const std::array<W, 6> user_agent_platforms{
    "Windows NT 10.0; Win64; x64", "Macintosh; Intel Mac OS X 10_15_7",        "X11; Linux x86_64",
    "X11; Ubuntu; Linux x86_64",   "iPhone; CPU iPhone OS 17_4 like Mac OS X", "Linux; Android 14"};

// Sorted by country name, not by code: "AU" comes before "AT" because Australia precedes Austria,
// so a binary search on the code would fail. The outer braces open the std::array and the inner
// ones the built-in array inside it; with a single pair, the first row would be taken for the
// whole inner array.
const std::array<Country, 38> countries{{
    {"AR", "Argentina"},      {"AU", "Australia"},     {"AT", "Austria"},   {"BE", "Belgium"},
    {"BR", "Brazil"},         {"CA", "Canada"},        {"CL", "Chile"},     {"CN", "China"},
    {"CO", "Colombia"},       {"CZ", "Czechia"},       {"DK", "Denmark"},   {"EG", "Egypt"},
    {"FI", "Finland"},        {"FR", "France"},        {"DE", "Germany"},   {"GR", "Greece"},
    {"IN", "India"},          {"ID", "Indonesia"},     {"IE", "Ireland"},   {"IL", "Israel"},
    {"IT", "Italy"},          {"JP", "Japan"},         {"KE", "Kenya"},     {"MX", "Mexico"},
    {"NL", "Netherlands"},    {"NZ", "New Zealand"},   {"NG", "Nigeria"},   {"NO", "Norway"},
    {"PL", "Poland"},         {"PT", "Portugal"},      {"SG", "Singapore"}, {"ZA", "South Africa"},
    {"KR", "South Korea"},    {"ES", "Spain"},         {"SE", "Sweden"},    {"CH", "Switzerland"},
    {"GB", "United Kingdom"}, {"US", "United States"},
}};

// The three-letter code identifies a row, the symbol does not: "$" stands in six rows, "kr" in
// three and the yen sign in two. Symbols also differ in length, and under UTF-8 the euro sign
// alone takes three bytes, so do not assume one char.
const std::array<Currency, 20> currencies{{
    {"USD", "US Dollar", "$"},
    {"EUR", "Euro", "\u20ac"},
    {"GBP", "Pound Sterling", "\u00a3"},
    {"JPY", "Yen", "\u00a5"},
    {"CHF", "Swiss Franc", "CHF"},
    {"CAD", "Canadian Dollar", "$"},
    {"AUD", "Australian Dollar", "$"},
    {"NZD", "New Zealand Dollar", "$"},
    {"CNY", "Yuan Renminbi", "\u00a5"},
    {"INR", "Indian Rupee", "\u20b9"},
    {"KRW", "Won", "\u20a9"},
    {"BRL", "Brazilian Real", "R$"},
    {"MXN", "Mexican Peso", "$"},
    {"SEK", "Swedish Krona", "kr"},
    {"NOK", "Norwegian Krone", "kr"},
    {"DKK", "Danish Krone", "kr"},
    {"PLN", "Zloty", "z\u0142"},
    {"ZAR", "Rand", "R"},
    {"SGD", "Singapore Dollar", "$"},
    {"TRY", "Turkish Lira", "\u20ba"},
}};

// The two numbers of a row add up to the length of the IBAN after its country code and two check
// digits. For GB that is 4 + 14 = 18, and with the four leading characters 22; for NL it is 4 + 10
// + 4 = 18. All six codes are also in countries.
const std::array<IbanCountry, 6> iban_countries{{
    {"GB", 4, 14},
    {"DE", 0, 18},
    {"FR", 0, 23},
    {"ES", 0, 20},
    {"NL", 4, 10},
    {"IT", 0, 23},
}};

} // namespace selvor::words
