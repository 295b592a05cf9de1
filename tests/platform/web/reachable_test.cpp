// The reachability check: any answer counts, nothing waits past its timeout.
#include <string>

#include "tests/platform/web/web_test_support.h"

namespace zb::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST_F(WebTest, ReachableWhenAnyStatusComesBack) {
  server.route("/ok", {.body = "fine"});
  server.route("/gone", {.status = 404});
  server.route("/broken", {.status = 500});
  server.route("/moved", {.status = 302, .headers = {{"Location", "/nowhere-else"}}});
  for (const char* path : {"/ok", "/gone", "/broken", "/moved"}) {
    SCOPED_TRACE(path);
    EXPECT_TRUE(web->reachable(server.url(path), 3000));
  }
  // A redirect is an answer in itself: it is not followed.
  EXPECT_EQ(server.answers("/nowhere-else"), 0u);
}

TEST_F(WebTest, NotReachableWithoutAnHttpAnswer) {
  RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  server.route("/hangup", {.closeAtOnce = true});
  server.route("/ok", {.body = "fine"});
  EXPECT_FALSE(web->reachable(refusing.url("/"), 3000));
  EXPECT_FALSE(web->reachable(server.url("/hangup"), 3000));
  EXPECT_FALSE(web->reachable("file:///etc/hostname", 3000));
  EXPECT_FALSE(web->reachable("not a link", 3000));
  EXPECT_FALSE(web->reachable(server.url("/ok"), 0)) << "no time at all means no answer";
}

TEST_F(WebTest, SilentOrSlowServerIsBoundedByTheTimeout) {
  server.route("/silent", {.silent = true});
  server.route("/slow", {.delayMs = 5000});
  for (const char* path : {"/silent", "/slow"}) {
    SCOPED_TRACE(path);
    auto start = Clock::now();
    EXPECT_FALSE(web->reachable(server.url(path), 300));
    EXPECT_LT(elapsedMs(start), 300 + 1500);
  }
}

TEST_F(WebTest, ReachableDoesNotWaitForTheBody) {
  // A minute of body, or a minute before it: reading it, or running into the timeout, would
  // show in the time.
  server.route("/stream", {.streamBytes = 64u << 20, .chunkBytes = 1024, .chunkDelayMs = 1});
  server.route("/stalled", {.body = "late", .bodyDelayMs = 60000});
  for (const char* path : {"/stream", "/stalled"}) {
    SCOPED_TRACE(path);
    auto start = Clock::now();
    EXPECT_TRUE(web->reachable(server.url(path), 20000));
    EXPECT_LT(elapsedMs(start), 5000);
  }
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// The same check without blocking the caller: answers come in through poll(), each with the
// outcome reachable() gives, silent servers within their time-out.
TEST_F(WebTest, CheckReachableAnswersThroughPollWithTheSameOutcomes) {
  RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  server.route("/gone", {.status = 404});
  server.route("/hangup", {.closeAtOnce = true});
  server.route("/slow", {.body = "late", .delayMs = 400});
  server.route("/silent", {.silent = true});
  struct Case {
    std::string url;
    int timeoutMs;
    bool answered;
  } cases[] = {{server.url("/gone"), 3000, true},   {server.url("/slow"), 3000, true},
               {server.url("/hangup"), 3000, false}, {refusing.url("/"), 3000, false},
               {server.url("/silent"), 300, false},  {"file:///etc/hostname", 3000, false}};
  std::vector<std::shared_ptr<Download>> checks;
  for (const Case& c : cases) checks.push_back(web->checkReachable(c.url, c.timeoutMs));
  // All of them are under way at once; none has answered before a poll hands it over.
  EXPECT_FALSE(checks[1]->done()) << "the slow page cannot have answered yet";
  for (size_t i = 0; i < checks.size(); ++i) {
    SCOPED_TRACE(cases[i].url);
    ASSERT_TRUE(pollUntilDone(*web, *checks[i]));
    EXPECT_EQ(checks[i]->error().empty(), cases[i].answered) << checks[i]->error();
  }
}

TEST_F(WebTest, AWebEndedWhileACheckWaitsCancelsIt) {
  server.route("/silent", {.silent = true});
  std::shared_ptr<Download> check = web->checkReachable(server.url("/silent"), 20000);
  auto start = Clock::now();
  web.reset();
  EXPECT_TRUE(check->done());
  EXPECT_FALSE(check->error().empty());
  EXPECT_LT(elapsedMs(start), 5000) << "shutting down does not wait out the time-out";
}

}  // namespace
}  // namespace zb::test
