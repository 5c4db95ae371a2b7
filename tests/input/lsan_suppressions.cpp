// Fontconfig keeps the patterns of a font fallback (emoji, CJK) for the life of the process,
// which the leak checker reports at exit; fields that show such text would fail on it.
// NOLINTNEXTLINE(bugprone-reserved-identifier): the leak checker looks this name up.
extern "C" const char *__lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
