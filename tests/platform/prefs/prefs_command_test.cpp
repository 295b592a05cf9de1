/*
 * Runs the prefs command inside the test process, with string streams for its output, and checks
 * the result against the store as the game opens it. Both work on the same data folder, so a value
 * set by one must be readable by the other. Tests that write through game() close that store
 * before they run a command. The exit codes checked are 0 for success, 1 for a missing key or a
 * store that fails, and 2 for bad usage.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "platform/core/log.h"
#include "platform/prefs/sqlite_prefs.h"
#include "platform/prefs/sqlite_prefs_store.h"
#include "tests/platform/prefs/prefs_test_dir.h"

namespace zb {
namespace {

namespace fs = std::filesystem;

// The key of case i of a table.
std::string caseKey(size_t i) {
  std::string k = "k";  // built with += : GCC 12 at -O3 warns wrongly about "k" + std::to_string
  k += std::to_string(i);
  return k;
}

// What one run left behind. The code starts at -1, which is none of the exit codes the tests
// expect.
struct CommandResult {
  int code = -1;
  std::string out;
  std::string err;
};

class PrefsCommandTest : public ::testing::Test {
 protected:
  PrefsCommandTest() { log.capture(true); }

  CommandResult run(const std::vector<std::string>& args) { return runIn(dataDir(), args); }
  CommandResult runIn(const std::string& folder, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    CommandResult r;
    r.code = runPrefsCommand(args, folder, log, out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  // A subfolder that the fixture does not create, so a test can tell from its existence whether a
  // command touched the disk.
  std::string dataDir() const { return (dir.path() / "data").string(); }
  // The store as the game opens it.
  std::unique_ptr<Prefs> game() { return openSqlitePrefs(dataDir(), log); }

  test::PrefsTestDir dir;
  Log log;
};

// Without a flag the value decides its own type: an optional minus and digits that fit 32 bits
// become an integer, all else becomes text. So 2147483648, one above the largest int, is kept as
// text, as are "+5" and a lone "-". --text and --int force the type, and "--" ends the flags so
// that a key may begin with dashes.
TEST_F(PrefsCommandTest, SetStoresWhatTheGameReads) {
  struct Case {
    std::vector<std::string> args;
    PrefEntry want;
  };
  const std::vector<Case> cases = {
      {{"set", "carpmak", "3"}, {"carpmak", true, 3, {}}},
      {{"set", "negative", "-12"}, {"negative", true, -12, {}}},
      {{"set", "lowest", "-2147483648"}, {"lowest", true, INT32_MIN, {}}},
      {{"set", "tooBig", "2147483648"}, {"tooBig", false, 0, "2147483648"}},
      {{"set", "plus", "+5"}, {"plus", false, 0, "+5"}},
      {{"set", "minusOnly", "-"}, {"minusOnly", false, 0, "-"}},
      {{"set", "yazi", "Ali Veli"}, {"yazi", false, 0, "Ali Veli"}},
      {{"set", "empty", ""}, {"empty", false, 0, ""}},
      {{"set", "--text", "level1star", "3"}, {"level1star", false, 0, "3"}},
      {{"set", "--int", "carxx", "7"}, {"carxx", true, 7, {}}},
      {{"set", "--", "--dashed", "v"}, {"--dashed", false, 0, "v"}},
  };
  for (const Case& c : cases) {
    CommandResult r = run(c.args);
    EXPECT_EQ(r.code, 0) << c.want.key << ": " << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Read back only after all the commands have run, so a later set that disturbed an earlier key
  // would show here.
  auto prefs = game();
  for (const Case& c : cases) {
    auto got = prefs->entry(c.want.key);
    ASSERT_TRUE(got.has_value()) << c.want.key;
    EXPECT_EQ(got->isInt, c.want.isInt) << c.want.key;
    EXPECT_EQ(got->intValue, c.want.intValue) << c.want.key;
    EXPECT_EQ(got->textValue, c.want.textValue) << c.want.key;
  }
}

// A missing key gives exit code 1 and no output, which lets a script tell it from a key that holds
// empty text. A line break inside a value is printed as a backslash and an n, so the answer stays
// on one line.
TEST_F(PrefsCommandTest, GetPrintsTheValueOrFailsWhenMissing) {
  {
    auto prefs = game();
    prefs->setInt("level2", 1);
    prefs->setString("level1star", "3");
    prefs->setString("yazi", "two\nlines");
  }
  EXPECT_EQ(run({"get", "level2"}).out, "1\n");
  EXPECT_EQ(run({"get", "level1star"}).out, "3\n");
  EXPECT_EQ(run({"get", "yazi"}).out, "two\\nlines\n");
  CommandResult missing = run({"get", "level9"});
  EXPECT_EQ(missing.code, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("level9"), std::string::npos);
}

// Each line holds key, type and value with tabs between them. Tabs inside a key or value are
// escaped, so a line still splits into three fields, and a backslash is doubled so that it cannot
// be taken for the start of an escape. The keys are stored out of order to show that the list
// sorts them.
TEST_F(PrefsCommandTest, ListPrintsSortedTypedEscapedLines) {
  {
    auto prefs = game();
    prefs->setInt("b", 2);
    prefs->setString("a", "x\ty\nz\\");
    prefs->setString("c", "3");
    prefs->setString("tab\tkey", "");
  }
  CommandResult r = run({"list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out,
            "a\ttext\tx\\ty\\nz\\\\\n"
            "b\tint\t2\n"
            "c\ttext\t3\n"
            "tab\\tkey\ttext\t\n");
}

// Whatever a value holds, printing it never moves, clears or re-colours the developer's terminal
// and never breaks its line; text in any language prints as it is.
TEST_F(PrefsCommandTest, ValuesPrintWithoutAnythingATerminalWouldActOn) {
  struct Case {
    std::string stored;
    std::string printed;
  };
  // The bytes with a zero inside need an explicit length, or the string would end at the zero.
  // Literals such as "\x9B" "31m" are split because a hex escape would otherwise swallow the
  // digits after it. Malformed UTF-8 is escaped byte by byte: an overlong form, a surrogate, a
  // character cut short, and a code point just above U+10FFFF.
  const std::vector<Case> cases = {
      {"Şoför Ğüçlü 日本語 🚚", "Şoför Ğüçlü 日本語 🚚"},
      {"\x1b[2J\x1b]0;title\x07", "\\x1B[2J\\x1B]0;title\\x07"},
      {std::string("nul\0del\x7f", 8), "nul\\x00del\\x7F"},
      {"back\bspace\fform\vtab", "back\\x08space\\x0Cform\\x0Btab"},
      {"c1 \xC2\x9B" "31m", "c1 \\xC2\\x9B31m"},           // the 8-bit control sequence introducer
      {"raw \x9B" "31m", "raw \\x9B31m"},                   // the same byte alone
      {"line\xE2\x80\xA8sep", "line\\xE2\\x80\\xA8sep"},      // the line separator
      {"nbsp\xC2\xA0ok", "nbsp\xC2\xA0ok"},                  // the first printable after the C1 block
      {"bad \xff\xfe", "bad \\xFF\\xFE"},
      {"overlong \xC0\xAF", "overlong \\xC0\\xAF"},
      {"surrogate \xED\xA0\x80", "surrogate \\xED\\xA0\\x80"},
      {"cut \xE6\x97", "cut \\xE6\\x97"},
      {"past max \xF4\x90\x80\x80", "past max \\xF4\\x90\\x80\\x80"},
  };
  {
    auto prefs = game();
    for (size_t i = 0; i < cases.size(); ++i) prefs->setString(caseKey(i), cases[i].stored);
    prefs->setString("key\x1b[1m", "x");
  }
  for (size_t i = 0; i < cases.size(); ++i) {
    CommandResult r = run({"get", caseKey(i)});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, cases[i].printed + "\n") << "case " << i;
  }
  // Keys pass through the same escaping as values, and no raw escape byte may remain anywhere in
  // the list.
  CommandResult list = run({"list"});
  EXPECT_NE(list.out.find("key\\x1B[1m\ttext\tx\n"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);
}

TEST_F(PrefsCommandTest, ResetRemovesEveryKey) {
  ASSERT_EQ(run({"set", "level2", "1"}).code, 0);
  ASSERT_EQ(run({"set", "--text", "level2star", "2"}).code, 0);
  EXPECT_EQ(run({"reset"}).code, 0);
  CommandResult r = run({"list"});
  EXPECT_EQ(r.code, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(game()->list().empty());
}

TEST_F(PrefsCommandTest, BadUsageIsRefusedWithExitTwoAndTouchesNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* errorFragment;
  };
  // An integer asked for with --int must fit or the command is refused, whereas a plain set stores
  // the same 2147483648 as text.
  const std::vector<Case> cases = {
      {{}, "usage:"},
      {{"bogus"}, "usage:"},
      {{"list", "extra"}, "usage:"},
      {{"reset", "now"}, "usage:"},
      {{"get"}, "usage:"},
      {{"get", "a", "b"}, "usage:"},
      {{"set", "k"}, "usage:"},
      {{"set", "k", "v", "w"}, "usage:"},
      {{"set", "--text", "k"}, "usage:"},
      {{"set", "--text", "--int", "k", "1"}, "usage:"},
      {{"set", "--float", "k", "1"}, "usage:"},
      {{"set", "--int", "k", "abc"}, "not a 32-bit integer"},
      {{"set", "--int", "k", "2147483648"}, "not a 32-bit integer"},
      {{"set", "--int", "k", ""}, "not a 32-bit integer"},
  };
  for (const Case& c : cases) {
    CommandResult r = run(c.args);
    // The empty argument list has no first element to show.
    std::string shown = c.args.empty() ? "(none)" : c.args[0] + " ...";
    EXPECT_EQ(r.code, 2) << shown;
    EXPECT_EQ(r.out, "") << shown;
    EXPECT_NE(r.err.find(c.errorFragment), std::string::npos) << shown << ": " << r.err;
  }
  // The data folder does not exist before the runs, so its absence now proves that arguments are
  // checked before the store is opened.
  EXPECT_FALSE(fs::exists(dataDir()));
}

// Help that was asked for goes to the normal output with code 0; the usage text after a mistake
// goes to the error output with code 2.
TEST_F(PrefsCommandTest, HelpPrintsUsage) {
  CommandResult r = run({"--help"});
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("usage:"), std::string::npos);
}

// A store that cannot be written must not let a script believe its change was kept.
TEST_F(PrefsCommandTest, UnusableStoreFailsTheCommand) {
  // A regular file stands where a parent folder is needed, so the data folder cannot be created,
  // even by root. Reading commands must fail as well: an empty list with code 0 would look like a
  // store without keys.
  test::writeBytes(dir.path() / "file", "x");
  std::string folder = (dir.path() / "file" / "data").string();
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"set", "k", "1"}, {"reset"}, {"list"}, {"get", "k"}}) {
    CommandResult r = runIn(folder, args);
    EXPECT_EQ(r.code, 1) << args[0];
    EXPECT_FALSE(r.err.empty()) << args[0];
  }
}

// Another process holding the store for longer than the command waits: the command fails, and
// the change is not slipped into the file afterwards, so its exit code stays the truth.
TEST_F(PrefsCommandTest, SetUnderALockThatOutlastsItsWaitFailsAndChangesNothing) {
  ASSERT_EQ(run({"set", "carpmak", "1"}).code, 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((fs::path(dataDir()) / SqlitePrefsStore::kFileName).c_str(), &other), SQLITE_OK);
  // BEGIN IMMEDIATE takes SQLite's write lock at once, without a write. It is held until the
  // command has returned, so the command cannot succeed late.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  CommandResult r = run({"set", "carpmak", "2"});
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("could not be saved"), std::string::npos) << r.err;
  // Opened after the lock is gone: a change still queued somewhere would have had its chance to
  // land by now.
  EXPECT_EQ(game()->getInt("carpmak", 0), 1);
}

}  // namespace
}  // namespace zb
