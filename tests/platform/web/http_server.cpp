/*
 * Answers HTTP requests on a loopback port from a table of prepared routes, so that tests can meet
 * a good, slow, silent or broken server. One thread accepts connections and gives each a thread of
 * its own, which reads one request, records it, copies the matching route and plays it out.
 * Routes, recorded requests and counters are shared with the test under one mutex. Waits for a
 * socket or a delay also watch a wake pipe, through which stop() ends the threads before joining
 * them. A small second class holds a port that refuses connections.
 */
#include "tests/platform/web/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace zb::test {
namespace {

// The size is tested before each read, so a head can pass this limit by up to one buffer of 4096
// bytes before it is dropped.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// After the answer, the client gets this long to hang up before the socket is closed under it.
constexpr int kLingerMs = 500;

std::string reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  // For a blank string b is npos, and substr would throw on it.
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Expects the head without its closing blank line. "GET /news?lang=de HTTP/1.1" gives the method
// "GET", the path "/news" and the query "lang=de"; a first line with fewer than two spaces is
// rejected.
bool parseRequest(const std::string& head, HttpRequest& out) {
  size_t lineEnd = head.find("\r\n");
  std::string first = head.substr(0, lineEnd);
  size_t sp1 = first.find(' ');
  // With no first space the search starts at npos and finds nothing; npos + 1 would wrap to 0 and
  // search from the start.
  size_t sp2 = first.find(' ', sp1 == std::string::npos ? sp1 : sp1 + 1);
  if (sp1 == std::string::npos || sp2 == std::string::npos) return false;
  out.method = first.substr(0, sp1);
  std::string target = first.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t q = target.find('?');
  out.path = target.substr(0, q);
  out.query = q == std::string::npos ? std::string() : target.substr(q + 1);
  size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
  while (pos < head.size()) {
    size_t end = head.find("\r\n", pos);
    if (end == std::string::npos) end = head.size();
    std::string line = head.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (colon != std::string::npos)
      out.headers.emplace_back(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
    pos = end + 2;
  }
  return true;
}

// The steady clock keeps deadlines right when the system time is changed.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

HttpServer::HttpServer() = default;

HttpServer::~HttpServer() { stop(); }

// Returns true at once when already listening; on failure the reason is left in error_. The pipe
// comes first because the accept thread waits on it from its first moment.
bool HttpServer::start() {
  if (listenFd_ >= 0) return true;
  if (pipe2(wake_, O_CLOEXEC) != 0) {
    error_ = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  listenFd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listenFd_ < 0) {
    error_ = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below, so servers
  // running side by side do not collide.
  addr.sin_port = 0;
  socklen_t len = sizeof addr;
  if (bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listenFd_, 64) != 0 ||
      getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
    error_ = std::string("listen on 127.0.0.1: ") + std::strerror(errno);
    close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  port_ = ntohs(addr.sin_port);
  // Started last, because the loop reads listenFd_ without a lock.
  acceptThread_ = std::thread([this] { acceptLoop(); });
  return true;
}

// The order matters. The byte is never read, so the pipe stays readable and wakes every waiting
// thread. The accept thread is joined first, since it alone changes connections_ while running;
// after that the list can be walked without a lock. Descriptors are closed only when no thread can
// still be using them.
void HttpServer::stop() {
  if (wake_[1] >= 0) {
    char byte = 's';
    while (write(wake_[1], &byte, 1) < 0 && errno == EINTR) {
    }
  }
  if (acceptThread_.joinable()) acceptThread_.join();
  for (auto& c : connections_)
    if (c->thread.joinable()) c->thread.join();
  connections_.clear();
  if (listenFd_ >= 0) close(listenFd_);
  listenFd_ = -1;
  for (int& fd : wake_) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

std::string HttpServer::url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

// Replaces an earlier answer for the same path. A request already being served keeps the copy it
// took.
void HttpServer::route(const std::string& path, HttpRoute answer) {
  std::lock_guard<std::mutex> lock(mutex_);
  routes_[path] = std::move(answer);
}

std::vector<HttpRequest> HttpServer::requests() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

// Counts answers whose sending has begun, so routes that hang up at once or stay silent remain at
// 0.
size_t HttpServer::answers(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = answers_.find(path);
  return it == answers_.end() ? 0 : it->second;
}

size_t HttpServer::bodyBytesSent(const std::string& path) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = bodyBytes_.find(path);
  return it == bodyBytes_.end() ? 0 : it->second;
}

// Waits for fd or for stop(), and stop() wins when both are ready. A negative timeout waits
// without limit; a negative fd makes this a sleep that stop() can cut short. An interrupted poll
// goes round again with only the time left, and any other poll error counts as stopped.
HttpServer::Wait HttpServer::waitFor(int fd, short events, int timeoutMs) const {
  int64_t deadline = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
  for (;;) {
    pollfd fds[2] = {{wake_[0], POLLIN, 0}, {fd, events, 0}};
    int nfds = fd >= 0 ? 2 : 1;
    int left = deadline < 0 ? -1 : static_cast<int>(std::max<int64_t>(0, deadline - nowMs()));
    int n = poll(fds, nfds, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Wait::Stopped;
    if (fds[0].revents) return Wait::Stopped;
    if (n > 0) return Wait::Ready;
    return Wait::TimedOut;
  }
}

void HttpServer::acceptLoop() {
  for (;;) {
    if (waitFor(listenFd_, POLLIN, -1) != Wait::Ready) return;
    int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Ended connections are joined here so a long test does not pile up threads.
    std::erase_if(connections_, [](const std::unique_ptr<Connection>& c) {
      // The thread sets done as its last act, so this join hardly waits.
      if (!c->done.load()) return false;
      c->thread.join();
      return true;
    });
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    // The Connection lives on the heap, so this pointer stays good when the unique_ptr moves into
    // the list.
    Connection* raw = c.get();
    c->thread = std::thread([this, raw] {
      serve(raw->fd);
      raw->done.store(true);
    });
    connections_.push_back(std::move(c));
  }
}

bool HttpServer::sendAll(int fd, const char* data, size_t size, const std::string& path,
                         bool body) {
  while (size > 0) {
    if (waitFor(fd, POLLOUT, -1) != Wait::Ready) return false;
    // MSG_NOSIGNAL turns a client's hang-up into an error instead of a signal that would end the
    // test process. MSG_DONTWAIT keeps a large send from blocking where stop() could not wake it;
    // whatever did not fit goes out in the next round.
    ssize_t n = send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
    // Counted after each send, so a stream broken off in the middle shows how far it got.
    if (body) {
      std::lock_guard<std::mutex> lock(mutex_);
      bodyBytes_[path] += static_cast<size_t>(n);
    }
  }
  return true;
}

// Owns fd and closes it on every way out. The head may arrive in pieces, so reading goes on until
// the blank line is there.
void HttpServer::serve(int fd) {
  std::string head;
  char buffer[4096];
  while (head.find("\r\n\r\n") == std::string::npos) {
    if (head.size() > kMaxRequestBytes || waitFor(fd, POLLIN, -1) != Wait::Ready) {
      close(fd);
      return;
    }
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      close(fd);
      return;
    }
    head.append(buffer, static_cast<size_t>(n));
  }
  HttpRequest request;
  if (!parseRequest(head.substr(0, head.find("\r\n\r\n")), request)) {
    close(fd);
    return;
  }
  // Copied under the lock, so that delays and sending run without holding it.
  HttpRoute route;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
    auto it = routes_.find(request.path);
    if (it != routes_.end()) {
      route = it->second;
    } else {
      route.status = 404;
      route.body = "not found";
    }
  }
  const std::string& path = request.path;

  if (route.closeAtOnce) {
    close(fd);
    return;
  }
  if (route.delayMs > 0 && waitFor(-1, 0, route.delayMs) == Wait::Stopped) {
    close(fd);
    return;
  }
  if (route.silent) {
    // Say nothing until the client gives up or the server stops.
    while (waitFor(fd, POLLIN, -1) == Wait::Ready) {
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
    close(fd);
    return;
  }

  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++answers_[path];
  }
  std::string out = "HTTP/1.1 " + std::to_string(route.status) + " " + reason(route.status) + "\r\n";
  for (const auto& [name, value] : route.headers) out += name + ": " + value + "\r\n";
  if (route.contentLength && route.streamBytes == 0)
    out += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
  out += "Connection: close\r\n\r\n";
  bool ok = sendAll(fd, out.data(), out.size(), path, false);
  if (ok && route.bodyDelayMs > 0 && waitFor(-1, 0, route.bodyDelayMs) == Wait::Stopped) ok = false;
  if (ok && request.method != "HEAD") {
    ok = sendAll(fd, route.body.data(), route.body.size(), path, true);
    // At least one byte, or the loop below would never advance. The last piece is cut to fit: 10
    // bytes in chunks of 4 go out as 4, 4 and 2.
    std::string chunk(std::max<size_t>(1, route.chunkBytes), 'x');
    for (size_t sent = 0; ok && sent < route.streamBytes;) {
      size_t n = std::min(chunk.size(), route.streamBytes - sent);
      ok = sendAll(fd, chunk.data(), n, path, true);
      sent += n;
      if (ok && route.chunkDelayMs > 0 && waitFor(-1, 0, route.chunkDelayMs) == Wait::Stopped)
        ok = false;
    }
  }
  if (ok) {
    // Let the client read the end of the answer before the socket goes away.
    shutdown(fd, SHUT_WR);
    // Closing with unread input can reset the connection and cost the client the end of its
    // answer. One fixed deadline covers all reads, so a client that keeps sending cannot stretch
    // it.
    int64_t deadline = nowMs() + kLingerMs;
    for (int64_t left = kLingerMs; left > 0; left = deadline - nowMs()) {
      if (waitFor(fd, POLLIN, static_cast<int>(left)) != Wait::Ready) break;
      ssize_t n = recv(fd, buffer, sizeof buffer, 0);
      if (n == 0 || (n < 0 && errno != EINTR)) break;
    }
  }
  close(fd);
}

// Binds a free loopback port but never listens on it, so connecting fails while no other program
// is given the port.
RefusingPort::RefusingPort() {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port_ = ntohs(addr.sin_port);
}

RefusingPort::~RefusingPort() {
  if (fd_ >= 0) close(fd_);
}

std::string RefusingPort::url(const std::string& pathAndQuery) const {
  return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

}  // namespace zb::test
