// Outside text in a log line: one line, every escape standing for exactly one byte, cut when long.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/log_text.h"

using namespace zb;

TEST(LogSafe, EscapesWhatCouldForgeOrBlurALine) {
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"https://zembravo.example/a?b=1", "https://zembravo.example/a?b=1"},
      {"a\nforged", "a\\x0aforged"},
      {"\r\t\x1b[2J", "\\x0d\\x09\\x1b[2J"},
      {std::string("nul\0end", 7), "nul\\x00end"},
      {"del\x7f", "del\\x7f"},
      {"~ stays", "~ stays"},
      {"caf\xc3\xa9", "caf\\xc3\\xa9"},
      {"\xff", "\\xff"},
      // A literal backslash cannot pass for an escape.
      {"\\x0a", "\\\\x0a"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(logSafe(c.in), c.out) << c.in;
}

TEST(LogSafe, LongTextIsCutAfterTheLimit) {
  EXPECT_EQ(logSafe("abcdef", 4), "abcd...");
  EXPECT_EQ(logSafe("abcd", 4), "abcd");
  // The limit counts input bytes, so an escaped byte cannot push the line past it unseen.
  EXPECT_EQ(logSafe("\n\n\n", 2), "\\x0a\\x0a...");
}
