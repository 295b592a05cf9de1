// What the web tests share: a started local server, a captured log and a fresh Web per test.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/log.h"
#include "platform/web/curl_web.h"
#include "tests/platform/web/http_server.h"

namespace zb::test {

inline int64_t elapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

// Plays frames until the download ends; the limit only keeps a broken build from hanging.
inline bool pollUntilDone(Web& web, const Download& download, int limitMs = 15000) {
  auto start = std::chrono::steady_clock::now();
  while (!download.done() && elapsedMs(start) < limitMs) {
    web.poll();
    if (!download.done()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return download.done();
}

class WebTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log.capture(true);
    ASSERT_TRUE(server.start()) << server.error();
    web = makeCurlWeb(log);
  }

  Log log;
  HttpServer server;
  std::unique_ptr<Web> web;
};

}  // namespace zb::test
