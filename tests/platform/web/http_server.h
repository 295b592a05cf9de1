// A small HTTP/1.1 server on 127.0.0.1 for tests: canned answers per path, slow, silent and
// rude peers, and a record of what was asked. Every connection is answered once and closed.
#pragma once

#include <atomic>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zb::test {

struct HttpRoute {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given
  std::string body;
  bool contentLength = true;  // announce the body's length; else closing the connection ends it
  int delayMs = 0;            // wait this long after the request before answering
  int bodyDelayMs = 0;        // wait this long between the headers and the body
  bool silent = false;        // read the request, then never answer
  bool closeAtOnce = false;   // read the request, then close without a word
  // A long body sent slowly after `body`: `streamBytes` bytes of 'x', `chunkBytes` at a time
  // with `chunkDelayMs` between chunks, never announced by Content-Length.
  size_t streamBytes = 0;
  size_t chunkBytes = 16 * 1024;
  int chunkDelayMs = 1;
};

struct HttpRequest {
  std::string method;
  std::string path;   // without the query
  std::string query;  // what follows '?', empty when none
  std::vector<std::pair<std::string, std::string>> headers;
};

class HttpServer {
 public:
  HttpServer();
  ~HttpServer();  // stop()
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on a free port of 127.0.0.1. False, with error(), when it cannot.
  bool start();
  const std::string& error() const { return error_; }
  // Stops at once: drops every open connection, even a client that is still talking, and
  // joins the server's threads. Safe to call twice.
  void stop();

  int port() const { return port_; }
  // "http://127.0.0.1:<port>" followed by `pathAndQuery` (which starts with '/').
  std::string url(const std::string& pathAndQuery) const;

  // Answers requests for `path` (the query does not matter). Unknown paths get a 404.
  void route(const std::string& path, HttpRoute answer);

  std::vector<HttpRequest> requests() const;
  // Responses the server began to send for `path`; silent and closed-at-once ones never count.
  size_t answers(const std::string& path) const;
  // Body bytes written for `path` over all requests.
  size_t bodyBytesSent(const std::string& path) const;

 private:
  struct Connection {
    int fd = -1;
    std::thread thread;
    std::atomic<bool> done{false};
  };
  enum class Wait { Ready, TimedOut, Stopped };

  void acceptLoop();
  void serve(int fd);
  Wait waitFor(int fd, short events, int timeoutMs) const;
  bool sendAll(int fd, const char* data, size_t size, const std::string& path, bool body);

  std::string error_;
  int port_ = 0;
  int listenFd_ = -1;
  int wake_[2] = {-1, -1};  // written once on stop; every wait watches the read end
  std::thread acceptThread_;
  std::vector<std::unique_ptr<Connection>> connections_;  // accept thread, then stop()

  mutable std::mutex mutex_;
  std::map<std::string, HttpRoute> routes_;
  std::vector<HttpRequest> requests_;
  std::map<std::string, size_t> answers_;
  std::map<std::string, size_t> bodyBytes_;
};

// A port of 127.0.0.1 that refuses connections: bound but not listening, and held for as long
// as this object lives so that nothing else takes it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  std::string url(const std::string& pathAndQuery) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace zb::test
