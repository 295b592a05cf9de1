// Downloads through the curl backend against the local server: results, failures, limits and
// the promise that nothing of it blocks or hangs the frame loop.
#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/web/web_test_support.h"

namespace zb::test {
namespace {

using Clock = std::chrono::steady_clock;

// The server splits the request target at the first '?' and looks routes up by path alone, so the
// address with a query is answered by the route "/news". The check between drain() and poll()
// would catch a result that shows itself as soon as the transfer ends, before the frame loop has
// asked for it.
TEST_F(WebTest, TextArrivesAndIsMarkedDoneOnlyByPoll) {
  server.route("/news", {.headers = {{"Content-Type", "text/plain"}}, .body = "new trucks"});
  auto d = web->get(server.url("/news?lang=de&v=2"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->url(), server.url("/news?lang=de&v=2"));

  web->drain(10000);
  EXPECT_FALSE(d->done()) << "only poll() may mark a download done";
  web->poll();
  ASSERT_TRUE(d->done());
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->text(), "new trucks");
  EXPECT_EQ(d->status(), 200);

  auto requests = server.requests();
  // Exactly one request shows that nothing was fetched twice, and the ASSERT keeps the lines below
  // from indexing an empty list.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/news");
  EXPECT_EQ(requests[0].query, "lang=de&v=2");
}

// The test server has no phrase of its own for 400 and 503 and sends "Status" for them, so the
// expected error text rests on the number alone. The page's body must not turn up as text, since a
// caller could take it for content.
TEST_F(WebTest, HttpErrorStatusGivesErrorAndNoBody) {
  for (int status : {400, 403, 404, 500, 503}) {
    SCOPED_TRACE(status);
    std::string path = "/status/" + std::to_string(status);
    server.route(path, {.status = status, .body = "error page"});
    auto d = web->get(server.url(path));
    ASSERT_TRUE(pollUntilDone(*web, *d));
    EXPECT_EQ(d->error(), "HTTP " + std::to_string(status));
    EXPECT_EQ(d->text(), "");
    EXPECT_EQ(d->status(), status);
  }
  EXPECT_TRUE(log.contains("web: " + server.url("/status/404") + ": HTTP 404"));

  // An error page over the cap still reports its status, announced or not.
  server.route("/big-error", {.status = 404, .body = std::string(5000, 'e')});
  // Without a Content-Length the client finds out that 5000 bytes exceed the cap of 1000 only
  // while reading. Here and with the announced length, the HTTP status must win over the "larger
  // than" error.
  server.route("/big-stream-error", {.status = 500, .body = std::string(5000, 'e'),
                                     .contentLength = false});
  auto big = web->get(server.url("/big-error"), {.maxBytes = 1000});
  auto bigStream = web->get(server.url("/big-stream-error"), {.maxBytes = 1000});
  ASSERT_TRUE(pollUntilDone(*web, *big));
  ASSERT_TRUE(pollUntilDone(*web, *bigStream));
  EXPECT_EQ(big->error(), "HTTP 404");
  EXPECT_EQ(bigStream->error(), "HTTP 500");
  EXPECT_EQ(bigStream->text(), "");
}

// An empty error is what marks success. A 204 brings no body at all, so empty text alone must not
// count as a failure.
TEST_F(WebTest, SuccessStatusesBelow400KeepTheirBody) {
  server.route("/empty", {.status = 204});
  server.route("/accepted", {.status = 202, .body = "queued"});
  auto empty = web->get(server.url("/empty"));
  auto accepted = web->get(server.url("/accepted"));
  ASSERT_TRUE(pollUntilDone(*web, *empty));
  ASSERT_TRUE(pollUntilDone(*web, *accepted));
  EXPECT_EQ(empty->error(), "");
  EXPECT_EQ(empty->status(), 204);
  EXPECT_EQ(accepted->error(), "");
  EXPECT_EQ(accepted->text(), "queued");
}

TEST_F(WebTest, FailuresEndWithAnErrorText) {
  // This object has to live as long as the downloads: it keeps its port bound without listening,
  // so that a connection there is refused.
  RefusingPort refusing;
  ASSERT_TRUE(refusing.ok());
  server.route("/hangup", {.closeAtOnce = true});
  // The ftp address below names this path on the test server's own port, so the count of answers
  // at the end can show whether it was fetched over HTTP after all.
  server.route("/secret", {.body = "must not be fetched over another protocol"});
  const std::vector<std::string> urls = {
      refusing.url("/feed"),                         // nobody listens
      server.url("/hangup"),                         // accepts, then closes
      "http://zembravo-no-such-host.invalid/feed",   // no such name (or no resolver at all)
      "file:///etc/hostname",                        // only http and https
      "ftp://127.0.0.1:" + std::to_string(server.port()) + "/secret",
      "not a link",
      "",
  };
  // All the requests are started before the first is waited for, so the failures run side by side
  // and one must not disturb another.
  std::vector<std::shared_ptr<Download>> downloads;
  for (const auto& url : urls) downloads.push_back(web->get(url, {.timeoutMs = 3000}));
  for (size_t i = 0; i < urls.size(); ++i) {
    SCOPED_TRACE(urls[i]);
    ASSERT_TRUE(pollUntilDone(*web, *downloads[i]));
    // Only some text is demanded, because the wording differs with the step that failed and with
    // the machine's name resolver.
    EXPECT_NE(downloads[i]->error(), "");
    EXPECT_EQ(downloads[i]->text(), "");
  }
  EXPECT_EQ(server.answers("/secret"), 0u);
}

// The silent route takes the request and never writes a byte, so only the client's own limit of
// 300 ms can end the download. The bound of 3000 ms leaves a slow machine ten times that. The
// search for "Timeout" is case sensitive.
TEST_F(WebTest, SilentServerTimesOutWithinItsTimeout) {
  server.route("/silent", {.silent = true});
  auto start = Clock::now();
  auto d = web->get(server.url("/silent"), {.timeoutMs = 300});
  ASSERT_TRUE(pollUntilDone(*web, *d));
  EXPECT_LT(elapsedMs(start), 3000);
  EXPECT_NE(d->error().find("Timeout"), std::string::npos) << d->error();
  EXPECT_EQ(d->text(), "");
}

// The cap is inclusive: with maxBytes 1000 a body of 1000 bytes arrives whole and one of 1001 is
// refused, whether or not its length was announced. A refused body leaves no partial text behind.
TEST_F(WebTest, BodyLargerThanTheCapIsRefused) {
  struct Case {
    const char* name;
    HttpRoute route;
    size_t maxBytes;
    bool ok;
  };
  // In the "never sent" case the length header is written by hand, and contentLength = false keeps
  // the server from adding a second one. No body follows, so the "larger than" error can come only
  // from the announced number. A cap of zero is a real limit, not "no limit": one byte already
  // breaks it.
  const std::vector<Case> cases = {
      {"announced, exactly the cap", {.body = std::string(1000, 'a')}, 1000, true},
      {"announced, one byte over", {.body = std::string(1001, 'a')}, 1000, false},
      {"unannounced, exactly the cap", {.body = std::string(1000, 'a'), .contentLength = false},
       1000, true},
      {"unannounced, one byte over", {.body = std::string(1001, 'a'), .contentLength = false},
       1000, false},
      {"announced far over, never sent",
       {.headers = {{"Content-Length", "1000000000"}}, .contentLength = false}, 1000, false},
      {"empty body, zero cap", {.status = 204}, 0, true},
      {"unannounced, zero cap", {.body = "x", .contentLength = false}, 0, false},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    // Each case gets a path of its own, as a second route on the same path would replace the
    // first.
    std::string path = "/size/" + std::to_string(i);
    server.route(path, c.route);
    auto d = web->get(server.url(path), {.maxBytes = c.maxBytes});
    ASSERT_TRUE(pollUntilDone(*web, *d));
    if (c.ok) {
      EXPECT_EQ(d->error(), "");
      EXPECT_EQ(d->text(), c.route.body);
    } else {
      EXPECT_NE(d->error().find("larger than"), std::string::npos) << d->error();
      EXPECT_EQ(d->text(), "");
    }
  }
}

// The stream would be 268435456 bytes, 1024 times the cap of 262144. The server announces no
// length for streamed bodies, so the client has to count what arrives and break off in the middle.
TEST_F(WebTest, EndlessStreamStopsAtTheCap) {
  const size_t total = 256u << 20;
  server.route("/endless", {.streamBytes = total, .chunkBytes = 64 * 1024, .chunkDelayMs = 1});
  auto d = web->get(server.url("/endless"), {.timeoutMs = 30000, .maxBytes = 256 * 1024});
  ASSERT_TRUE(pollUntilDone(*web, *d, 30000));
  EXPECT_NE(d->error().find("larger than"), std::string::npos) << d->error();
  EXPECT_EQ(d->text(), "");
  // The server counts bytes handed to its socket, and buffers let that run ahead of what the
  // client has read. The test therefore asks only for less than the whole stream, not for a figure
  // near the cap.
  EXPECT_LT(server.bodyBytesSent("/endless"), total) << "the download read on past its cap";
}

// Three kinds of redirect are tried: one that leads to a page, one that leads back to itself, and
// one that leaves HTTP for a local file.
TEST_F(WebTest, RedirectsAreFollowedWithinLimits) {
  server.route("/old", {.status = 302, .headers = {{"Location", "/new"}}});
  server.route("/new", {.body = "moved here"});
  server.route("/loop", {.status = 302, .headers = {{"Location", "/loop"}}});
  server.route("/to-file", {.status = 302, .headers = {{"Location", "file:///etc/hostname"}}});

  auto moved = web->get(server.url("/old"));
  auto loop = web->get(server.url("/loop"));
  auto toFile = web->get(server.url("/to-file"));
  ASSERT_TRUE(pollUntilDone(*web, *moved));
  ASSERT_TRUE(pollUntilDone(*web, *loop));
  ASSERT_TRUE(pollUntilDone(*web, *toFile));

  EXPECT_EQ(moved->error(), "");
  EXPECT_EQ(moved->text(), "moved here");
  // The status reported is that of the last answer, 200, not the 302 that came before it.
  EXPECT_EQ(moved->status(), 200);
  EXPECT_EQ(server.answers("/new"), 1u);

  EXPECT_NE(loop->error(), "");
  // Six answers are the first request plus five followed redirects.
  EXPECT_LE(server.answers("/loop"), 6u);

  // A file address must fail when a server names it in a redirect, just as it does when passed to
  // get() directly.
  EXPECT_NE(toFile->error(), "");
  EXPECT_EQ(toFile->text(), "");
}

// The server counts an answer only after its delay of 1000 ms. A get() or poll() that waited for
// the reply would therefore come back to a count of 1 instead of 0.
TEST_F(WebTest, GetReturnsBeforeTheServerAnswers) {
  server.route("/slow", {.body = "late news", .delayMs = 1000});
  auto d = web->get(server.url("/slow"));
  EXPECT_FALSE(d->done());
  EXPECT_EQ(server.answers("/slow"), 0u) << "get() waited for the answer";
  web->poll();
  EXPECT_EQ(server.answers("/slow"), 0u) << "poll() waited for the answer";
  ASSERT_TRUE(pollUntilDone(*web, *d));
  EXPECT_EQ(d->error(), "");
  EXPECT_EQ(d->text(), "late news");
}

// The delays run 0, 20, 40, 60 ms and start over, so download 4 can finish before download 3.
// Bodies handed out by order of arrival would then land in the wrong download.
TEST_F(WebTest, ManyDownloadsAtOnceEachGetTheirOwnBody) {
  std::vector<std::shared_ptr<Download>> downloads;
  for (int i = 0; i < 24; ++i) {
    std::string path = "/level/" + std::to_string(i);
    server.route(path, {.body = "level " + std::to_string(i), .delayMs = (i % 4) * 20});
    downloads.push_back(web->get(server.url(path)));
  }
  for (int i = 0; i < 24; ++i) {
    ASSERT_TRUE(pollUntilDone(*web, *downloads[i]));
    EXPECT_EQ(downloads[i]->error(), "") << i;
    EXPECT_EQ(downloads[i]->text(), "level " + std::to_string(i));
  }
}

// Waits (bounded) until the silent server holds the request, so the transfer is truly running.
void waitForRequest(const HttpServer& server) {
  // The server records a request once its whole head has been read, so a non-empty list means the
  // connection stands and the client is waiting for the answer. The function returns void because
  // ASSERT macros leave with a plain return.
  auto start = Clock::now();
  while (server.requests().empty() && elapsedMs(start) < 10000)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(server.requests().empty());
}

// drain() must come back after its own 200 ms although the transfer may run for 30 seconds. Giving
// up does not end the transfer: the following poll() still finds it unfinished.
TEST_F(WebTest, DrainGivesUpAtItsTimeout) {
  server.route("/silent", {.silent = true});
  auto d = web->get(server.url("/silent"), {.timeoutMs = 30000});
  waitForRequest(server);
  auto start = Clock::now();
  web->drain(200);
  EXPECT_LT(elapsedMs(start), 2000);
  web->poll();
  EXPECT_FALSE(d->done());
}

// No poll() follows the destruction, so it must mark the download done itself, or a holder would
// wait for ever. The test still reads the download afterwards through its shared pointer, so its
// result has to outlive the web object.
TEST_F(WebTest, DestroyingWebAbortsATransferInFlight) {
  server.route("/silent", {.silent = true});
  auto d = web->get(server.url("/silent"), {.timeoutMs = 30000});
  waitForRequest(server);
  auto start = Clock::now();
  web.reset();
  EXPECT_LT(elapsedMs(start), 2000);
  EXPECT_TRUE(d->done());
  EXPECT_EQ(d->error(), "cancelled");
}

TEST_F(WebTest, DestroyingWebRightAfterGetDoesNotHang) {
  // No route: whatever state the request reached, shutdown must end it.
  std::vector<std::shared_ptr<Download>> downloads;
  for (int i = 0; i < 8; ++i) downloads.push_back(web->get(server.url("/x"), {.timeoutMs = 30000}));
  auto start = Clock::now();
  web.reset();
  EXPECT_LT(elapsedMs(start), 2000);
  // Only done() is checked, not the error: one request may already have its 404 while another is
  // cancelled before it connects.
  for (const auto& d : downloads) EXPECT_TRUE(d->done());
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// Stands in for the picture decoder: "WxH" bytes decode to a picture of that size, anything
// else fails; it notes the thread it ran on.
class SizeDecoder : public ImageDecoder {
 public:
  // On failure the result is null and the reason goes into error; on success error is left
  // untouched.
  PictureRef decode(const std::vector<uint8_t>& bytes, const std::string& name, std::string* error,
                    size_t maxPixels) override {
    // Noted before anything can fail, so a refused picture records its thread too. The member is
    // atomic because the test reads it from another thread.
    thread = std::this_thread::get_id();
    int w = 0, h = 0;
    std::string text(bytes.begin(), bytes.end());
    // "32x16" yields two numbers and "<html>" none. The bytes were copied into a string first
    // because sscanf needs a terminating zero, which the vector does not have.
    if (std::sscanf(text.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
      *error = "not a picture";
      return nullptr;
    }
    // The sides are known to be positive here, so the casts are harmless, and multiplying as
    // size_t avoids int overflow. 4096 x 4096 gives 16777216, above the test's limit of 1048576.
    if (static_cast<size_t>(w) * static_cast<size_t>(h) > maxPixels) {
      *error = "too large";
      return nullptr;
    }
    auto p = std::make_shared<Picture>();
    p->name = name;
    p->width = w;
    p->height = h;
    return p;
  }
  std::atomic<std::thread::id> thread{};
};

// The options hold a plain pointer to the decoder, so it must outlive the downloads; each one is
// waited for inside the loop. The "/missing" case shows that a failed request keeps its HTTP
// error: decoding its empty text would have given "not a picture" instead.
TEST_F(WebTest, PictureDownloadsAreDecodedOffThePollingThread) {
  server.route("/pic", {.body = "32x16"});
  server.route("/huge", {.body = "4096x4096"});
  server.route("/junk", {.body = "<html>"});
  server.route("/missing", {.status = 404});
  SizeDecoder decoder;
  RequestOptions opts;
  opts.decodePicture = &decoder;
  opts.maxPixels = 1024 * 1024;
  struct Case {
    const char* path;
    int width;  // 0: no picture
    const char* error;
  } cases[] = {{"/pic", 32, ""}, {"/huge", 0, "too large"}, {"/junk", 0, "not a picture"}, {"/missing", 0, "HTTP 404"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::shared_ptr<Download> d = web->get(server.url(c.path), opts);
    ASSERT_TRUE(pollUntilDone(*web, *d));
    EXPECT_EQ(d->error(), c.error);
    EXPECT_TRUE(d->text().empty()) << "the bytes are not kept beside the picture";
    EXPECT_EQ(d->picture() ? d->picture()->width : 0, c.width);
  }
  // A default id means the decoder never ran. Without this check the next one would pass for a
  // decoder that was never called.
  EXPECT_NE(decoder.thread.load(), std::thread::id{});
  EXPECT_NE(decoder.thread.load(), std::this_thread::get_id());
}

}  // namespace
}  // namespace zb::test
