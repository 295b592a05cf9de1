// Downloads and links: the game's only ways out to the network and to other apps.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/picture.h"
#include "platform/runtime/task.h"

namespace zb {

struct RequestOptions {
  int timeoutMs = 10000;             // whole request, connect included
  size_t maxBytes = 4 * 1024 * 1024;  // a larger body ends the download with an error
  // A picture download: the body is decoded off the frame thread with this decoder, within
  // maxPixels, and handed over as picture() (the bytes are dropped); a body that does not decode
  // ends the download with the decoder's reason as its error.
  ImageDecoder* decodePicture = nullptr;
  size_t maxPixels = 2048u * 2048u;
};

// One download under way or ended. Filled in by a worker; the frame loop sees it end only in
// Web::poll(), so game code reads it on the main thread without locks.
class Download {
 public:
  bool done() const { return done_; }
  const std::string& error() const { return error_; }  // empty on success
  const std::string& text() const { return body_; }
  const std::string& url() const { return url_; }
  long status() const { return status_; }
  // The decoded picture of a picture download (RequestOptions::decodePicture); null otherwise.
  const PictureRef& picture() const { return picture_; }

  // For the web backends.
  void finish(std::string body, std::string error, long status, PictureRef picture = nullptr) {
    body_ = std::move(body);
    error_ = std::move(error);
    status_ = status;
    picture_ = std::move(picture);
    done_ = true;
  }
  explicit Download(std::string url) : url_(std::move(url)) {}

 private:
  std::string url_;
  std::string body_;
  std::string error_;
  long status_ = 0;
  PictureRef picture_;
  bool done_ = false;
};

// Resumes a waiting task in the frame in which the download has ended (body or error).
inline detail::WaitAwaiter WaitFor(std::shared_ptr<Download> d) {
  return WaitUntil([d = std::move(d)] { return !d || d->done(); });
}

// What a backend does with a picture download's body, on whichever thread it likes (never the
// frame thread in the game): decodes it within the request's caps. Fills *picture, or *error
// with the reason it does not decode.
void decodeDownloadedPicture(const std::string& body, const RequestOptions& opts, PictureRef* picture,
                             std::string* error);

class Web {
 public:
  virtual ~Web() = default;
  // Starts a GET at once on a worker; never blocks the caller.
  virtual std::shared_ptr<Download> get(const std::string& url, const RequestOptions& opts = {}) = 0;
  // Called once per frame by the loop: marks finished downloads done.
  virtual void poll() = 0;
  // Blocks until the address answers or the timeout passes; true when any response came back.
  virtual bool reachable(const std::string& url, int timeoutMs) = 0;
  // The same check without blocking: the download ends (in poll()) with an empty error when the
  // address answered within the timeout, else with the reason. The base runs reachable() at once,
  // which suits backends that answer at once (test doubles); the curl one checks on a worker.
  virtual std::shared_ptr<Download> checkReachable(const std::string& url, int timeoutMs) {
    auto d = std::make_shared<Download>(url);
    bool answered = reachable(url, timeoutMs);
    d->finish({}, answered ? std::string() : std::string("no answer"), 0);
    return d;
  }
  // Waits for every running download to end (tests, shutdown), up to the timeout.
  virtual void drain(int timeoutMs) = 0;
};

// Opens links in the system's browser or store app. Only the schemes the game uses (https, http,
// market) are opened; anything else is refused with a log line and false.
class Links {
 public:
  virtual ~Links() = default;
  virtual bool open(const std::string& url) = 0;
  virtual void quit() = 0;  // asks the application to end after this frame
};

// True for the schemes the game itself opens: https, http and market, with something after them.
bool linkSchemeAllowed(const std::string& url);

}  // namespace zb
