// The local test server itself, spoken to over plain sockets so that its faults cannot hide
// behind the client under test.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/platform/web/http_server.h"

namespace zb::test {
namespace {

// Plays a bare client against HttpServer and RefusingPort. connectTo gives a connected loopback
// socket that the caller must close, or -1 whether the socket or the connect failed. exchange
// builds on it: it sends one request and gathers the raw status line, headers and body, which the
// tests then compare with the server's own record of requests, answers and body bytes. The stop
// test needs connections that stay open, so it holds its sockets itself.
int connectTo(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Sends a request and reads the answer until the server closes.
std::string exchange(int port, const std::string& request) {
  int fd = connectTo(port);
  if (fd < 0) return "connect failed";
  send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string answer;
  char buffer[4096];
  // Ends on 0, when the server closed, or on -1, an error such as a reset; either way what arrived
  // before is kept. There is no time limit, so exchange suits only routes that end the connection.
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, n);
  close(fd);
  return answer;
}

TEST(HttpServer, AnswersRoutesAndRecordsPathAndQuery) {
  HttpServer server;
  ASSERT_TRUE(server.start()) << server.error();
  ASSERT_GT(server.port(), 0);
  server.route("/levels", {.status = 201, .headers = {{"X-Zone", "harbour"}}, .body = "12"});

  std::string known = exchange(server.port(), "GET /levels?page=2&n=5 HTTP/1.1\r\nHost: a\r\n\r\n");
  EXPECT_EQ(known.rfind("HTTP/1.1 201 ", 0), 0u) << known;
  EXPECT_NE(known.find("X-Zone: harbour\r\n"), std::string::npos);
  EXPECT_NE(known.find("Content-Length: 2\r\n"), std::string::npos);
  // Six characters: the four that end the headers, then the two of the body, so nothing may stand
  // between or after them.
  EXPECT_EQ(known.substr(known.size() - 6), "\r\n\r\n12");

  std::string unknown = exchange(server.port(), "GET /nope HTTP/1.1\r\nHost: a\r\n\r\n");
  EXPECT_EQ(unknown.rfind("HTTP/1.1 404 ", 0), 0u) << unknown;

  std::string head = exchange(server.port(), "HEAD /levels HTTP/1.1\r\nHost: a\r\n\r\n");
  EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n") << "HEAD got a body";

  auto requests = server.requests();
  // exchange returns only once the connection has ended, so the requests run one after another and
  // the indexes below follow the sending order.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/levels");
  EXPECT_EQ(requests[0].query, "page=2&n=5");
  ASSERT_FALSE(requests[0].headers.empty());
  EXPECT_EQ(requests[0].headers[0], std::make_pair(std::string("Host"), std::string("a")));
  EXPECT_EQ(requests[1].path, "/nope");
  EXPECT_EQ(requests[1].query, "");
  // GET and HEAD both count as answers for the path, but HEAD writes no body, so the byte count
  // stays at the 2 bytes of "12".
  EXPECT_EQ(server.answers("/levels"), 2u);
  EXPECT_EQ(server.bodyBytesSent("/levels"), 2u);
}

TEST(HttpServer, CloseAtOnceAndUnannouncedBodies) {
  HttpServer server;
  ASSERT_TRUE(server.start()) << server.error();
  server.route("/hangup", {.closeAtOnce = true});
  server.route("/stream", {.body = "ab", .streamBytes = 5, .chunkBytes = 2});
  // An empty string also proves that the connection was made, since exchange reports a failed one
  // as "connect failed".
  EXPECT_EQ(exchange(server.port(), "GET /hangup HTTP/1.1\r\n\r\n"), "");
  std::string stream = exchange(server.port(), "GET /stream HTTP/1.1\r\n\r\n");
  EXPECT_EQ(stream.find("Content-Length"), std::string::npos);
  // The 5 streamed bytes go out as chunks of 2, 2 and 1 straight after "ab", which makes the 7
  // characters compared here.
  EXPECT_EQ(stream.substr(stream.size() - 7), "abxxxxx");
  EXPECT_EQ(server.answers("/hangup"), 0u);
}

TEST(HttpServer, StopsPromptlyWithClientsStillConnected) {
  HttpServer server;
  ASSERT_TRUE(server.start()) << server.error();
  server.route("/silent", {.silent = true});
  // 2^30 bytes at 1024 every 5 ms is 1048576 chunks, well over an hour, so stop() cannot pass by
  // letting the stream run out.
  server.route("/endless", {.streamBytes = 1u << 30, .chunkBytes = 1024, .chunkDelayMs = 5});
  int silent = connectTo(server.port());
  int halfway = connectTo(server.port());
  int endless = connectTo(server.port());  // never reads: the server's sends fill up and block
  ASSERT_GE(silent, 0);
  ASSERT_GE(halfway, 0);
  ASSERT_GE(endless, 0);
  std::string full = "GET /silent HTTP/1.1\r\n\r\n";
  // No blank line ends this request, so the server is still waiting for the rest of it when stop()
  // comes.
  std::string part = "GET /sil";
  std::string stream = "GET /endless HTTP/1.1\r\n\r\n";
  send(silent, full.data(), full.size(), MSG_NOSIGNAL);
  send(halfway, part.data(), part.size(), MSG_NOSIGNAL);
  send(endless, stream.data(), stream.size(), MSG_NOSIGNAL);
  // Wait until the server has read the silent request too: closing a socket with a request still
  // unread resets it instead of ending it, and the hang-up checked below would read as an error.
  auto silentRead = [&server] {
    // requests() returns a copy, so the loop is not disturbed by server threads recording more.
    // Silent routes never show in answers(), which is why this looks at the requests instead.
    for (const HttpRequest& r : server.requests())
      if (r.path == "/silent") return true;
    return false;
  };
  auto wait = std::chrono::steady_clock::now();
  while ((server.answers("/endless") == 0 || !silentRead()) &&
         std::chrono::steady_clock::now() - wait < std::chrono::seconds(10))
    std::this_thread::sleep_for(std::chrono::milliseconds(2));

  auto start = std::chrono::steady_clock::now();
  server.stop();
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(2));
  // The server hung up on them all.
  char byte;
  EXPECT_EQ(recv(silent, &byte, 1, 0), 0);
  close(silent);
  close(halfway);
  close(endless);
}

TEST(RefusingPort, RefusesConnections) {
  RefusingPort port;
  ASSERT_TRUE(port.ok());
  EXPECT_EQ(connectTo(port.port()), -1);
}

}  // namespace
}  // namespace zb::test
