// Links handed to the desktop opener: exactly one argument, never a shell, never a zombie; and
// refused links never reach it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/web/curl_web.h"

namespace zb {
namespace {

// Runs makeSystemLinks against a small shell script standing in for the desktop opener. The script
// leaves one file per run in the calls folder; recordedCalls first waits until childCount finds no
// children of the test process, then turns those files back into argument lists. What the opener
// received is checked that way, while refusals and start failures are checked through the captured
// log. listDir serves both the /proc scan and the calls folder, and gives an empty list for a
// folder it cannot open.
std::vector<std::string> listDir(const std::string& dir) {
  std::vector<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
  }
  return names;
}

// Processes whose parent is this test, zombies included.
int childCount() {
  int count = 0;
  for (const auto& name : listDir("/proc")) {
    // Only the all-digit entries of /proc are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // A process that ends between the listing and the read fails the read: it is no child now.
    std::string stat;
    try {
      std::ifstream in("/proc/" + name + "/stat");
      stat.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;
    }
    // The command name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one: "12 (a) b) S 7" leaves " S 7", state S and parent 7.
    size_t close = stat.rfind(')');
    // A process gone before the open leaves the text empty, and it is skipped here.
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    long parent = 0;
    rest >> state >> parent;
    if (parent == static_cast<long>(getpid())) ++count;
  }
  return count;
}

class LinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.capture(true);
    std::string base = ::testing::TempDir() + "zb-links-XXXXXX";
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable buffer, and
    // base holds the real path only afterwards.
    ASSERT_NE(mkdtemp(base.data()), nullptr);
    dir = base;
    calls = dir + "/calls";
    ASSERT_EQ(mkdir(calls.c_str(), 0700), 0);
    opener = dir + "/opener";
    // Records its arguments NUL-separated, one file per run, written whole by a rename.
    std::ofstream script(opener);
    // $$ is the script's process id, which keeps the files of separate runs apart. printf repeats
    // its format for each argument, so two arguments a and b are stored as a, NUL, b, NUL.
    script << "#!/bin/sh\n"
           << "out='" << calls << "'/call.$$\n"
           << "printf '%s\\0' \"$@\" > \"$out.tmp\"\n"
           << "mv \"$out.tmp\" \"$out\"\n";
    // The script must be flushed and no longer open for writing before anything tries to run it.
    script.close();
    ASSERT_EQ(chmod(opener.c_str(), 0700), 0);
  }

  void TearDown() override {
    // rmdir removes only empty folders, so the files go first and the outer folder last.
    for (const auto& name : listDir(calls)) unlink((calls + "/" + name).c_str());
    rmdir(calls.c_str());
    unlink(opener.c_str());
    rmdir(dir.c_str());
  }

  // Waits (bounded) until every opener has ended and been reaped, then reads what they got.
  std::vector<std::vector<std::string>> recordedCalls() {
    auto start = std::chrono::steady_clock::now();
    // Zombies count as children, so zero means both ended and reaped. Any other child the test
    // process had would hold this up as well.
    while (childCount() > 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(childCount(), 0) << "an opener was left running or unreaped";
    std::vector<std::vector<std::string>> result;
    // The folder is listed in no particular order, so the result does not tell which run came
    // first.
    for (const auto& name : listDir(calls)) {
      std::ifstream in(calls + "/" + name, std::ios::binary);
      std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::vector<std::string> args;
      size_t pos = 0;
      // Each NUL closes one argument, empty ones included: a, NUL, b, NUL gives "a" from 0 to 1
      // and "b" from 2 to 3, then the search from 4 finds nothing.
      for (size_t end; (end = all.find('\0', pos)) != std::string::npos; pos = end + 1)
        args.push_back(all.substr(pos, end - pos));
      result.push_back(args);
    }
    return result;
  }

  Log log;
  std::string dir, calls, opener;
};

TEST_F(LinksTest, OpenerGetsTheLinkAsItsOnlyArgumentUntouched) {
  const std::vector<std::string> urls = {
      "https://zembravo.example/a;touch${IFS}pwned;?q=$(id)&r=`id`|x>y",
      "market://details?id=com.zembravo.trucks",  // handed over as it is
  };
  for (const auto& url : urls) {
    SCOPED_TRACE(url);
    auto links = makeSystemLinks(log, {}, opener);
    ASSERT_TRUE(links->open(url));
    auto got = recordedCalls();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], std::vector<std::string>{url});
    EXPECT_TRUE(log.contains("link: open " + url));
    // Clears the record so that the next link again finds exactly one call.
    for (const auto& name : listDir(calls)) unlink((calls + "/" + name).c_str());
  }
}

TEST_F(LinksTest, RefusedLinksNeverReachTheOpener) {
  auto links = makeSystemLinks(log, {}, opener);
  for (const char* bad : {"javascript:alert(1)", "file:///etc/passwd", "intent://x#Intent;end",
                          "data:text/html,hi", "", "https:", "https://two words.example/"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(links->open(bad));
    EXPECT_TRUE(log.contains(std::string("link: refused ") + bad));
  }
  // A good link after the refused ones shows that the opener does work here; the single recorded
  // call is then proof that none of the others got through.
  ASSERT_TRUE(links->open("https://zembravo.example/"));
  auto got = recordedCalls();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], std::vector<std::string>{"https://zembravo.example/"});
}

TEST_F(LinksTest, RefusedLinkCannotForgeLogLines) {
  auto links = makeSystemLinks(log, {}, opener);
  EXPECT_FALSE(links->open("https://zembravo.example/\nlink: open https://evil.example/\x1b[2J"));
  auto lines = log.captured();
  ASSERT_EQ(lines.size(), 1u);
  // The newline and the escape byte each come out as four visible characters, which keeps the
  // whole refusal on one line.
  EXPECT_EQ(lines[0],
            "link: refused https://zembravo.example/\\x0alink: open https://evil.example/\\x1b[2J");
  EXPECT_TRUE(recordedCalls().empty());
}

TEST_F(LinksTest, MissingOpenerIsLoggedAndReportsFalse) {
  auto links = makeSystemLinks(log, {}, dir + "/no-such-opener");
  EXPECT_FALSE(links->open("https://zembravo.example/"));
  EXPECT_TRUE(log.contains("link: cannot start"));
  // The "open" line must stand for a real start, so a failed one may not leave it in the log.
  EXPECT_FALSE(log.contains("link: open"));
}

TEST_F(LinksTest, QuitAsksTheApplicationToEnd) {
  int quits = 0;
  // The handler refers to quits, which is declared first and so outlives links.
  auto links = makeSystemLinks(log, [&] { ++quits; }, opener);
  links->quit();
  EXPECT_EQ(quits, 1);
  auto silent = makeSystemLinks(log, {}, opener);
  silent->quit();  // no handler: nothing to call, nothing to crash
}

}  // namespace
}  // namespace zb
