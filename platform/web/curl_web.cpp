#include "platform/web/curl_web.h"

#include <curl/curl.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/log_text.h"
#include "platform/core/thread_priority.h"

namespace zb {
namespace {

constexpr long kMaxRedirects = 5;
// A host that does not take the connection within this is treated as down, even when the
// request as a whole may take longer (a slow feed on a slow network still gets its time).
constexpr int kMaxConnectMs = 5000;
constexpr int kDefaultTimeoutMs = 10000;
// The worker sleeps this long at most when nothing happens; new requests and shutdown wake it.
constexpr int kIdleWaitMs = 1000;
const char kCancelled[] = "cancelled";

// With CURLOPT_NOSIGNAL curl leaves SIGPIPE to us: a server that hangs up while we write must
// not end the game. The signal is blocked for this thread and a pending one swallowed after.
class SigpipeBlock {
 public:
  SigpipeBlock() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    swallow_ = !sigismember(&old_, SIGPIPE) && !sigismember(&pending, SIGPIPE);
  }
  ~SigpipeBlock() {
    if (swallow_) {
      timespec zero{0, 0};
      while (sigtimedwait(&pipe_, nullptr, &zero) == SIGPIPE) {
      }
    }
    pthread_sigmask(SIG_SETMASK, &old_, nullptr);
  }
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t pipe_;
  sigset_t old_;
  bool swallow_ = false;
};

bool curlReady() {
  static std::once_flag once;
  static bool ready = false;
  std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return ready;
}

// Loopback never goes through a proxy (local test and tool servers); other hosts follow the
// user's proxy settings, so their own exceptions are kept.
std::string noProxyList() {
  std::string list = "localhost,127.0.0.1,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) {
      list += ',';
      list += value;
      break;
    }
  }
  return list;
}

enum class Abort { None, TooLarge, HttpError, Stopped };

struct Transfer {
  std::shared_ptr<Download> download;
  std::string url;
  RequestOptions options;
  int timeoutMs = kDefaultTimeoutMs;
  size_t maxBytes = 0;
  CURL* easy = nullptr;
  std::string body;
  Abort abort = Abort::None;
  const std::atomic<bool>* stop = nullptr;
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

struct Result {
  std::shared_ptr<Download> download;
  std::string body;
  std::string error;
  long status = 0;
  PictureRef picture;
  RequestOptions options;  // decodePicture set: the body still waits for its decoding
};

long responseCode(CURL* easy) {
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  return status;
}

size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  size_t n = size * count;
  // An error page is of no use to the game: stop reading it.
  if (responseCode(t.easy) >= 400) {
    t.abort = Abort::HttpError;
    return 0;
  }
  if (n > t.maxBytes - t.body.size()) {
    t.abort = Abort::TooLarge;
    return 0;
  }
  if (t.body.empty()) {
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0 && static_cast<unsigned long long>(length) <= t.maxBytes)
      t.body.reserve(static_cast<size_t>(length));
  }
  t.body.append(data, n);
  return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& t = *static_cast<Transfer*>(user);
  if (!t.stop->load()) return 0;
  t.abort = Abort::Stopped;
  return 1;
}

int timeoutOrDefault(int timeoutMs) { return timeoutMs > 0 ? timeoutMs : kDefaultTimeoutMs; }

// What every request shares: bounded in time, http/https only, no signals.
void configure(CURL* easy, const std::string& url, int timeoutMs, const std::string& noProxy,
               char* errorBuffer) {
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                   static_cast<long>(std::min(timeoutMs, kMaxConnectMs)));
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOPROXY, noProxy.c_str());
  // A name lookup that hangs must not hold up shutdown: its thread is left to end on its own.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Zembravo");
}

std::string curlError(CURLcode code, const char* detail) {
  std::string text = curl_easy_strerror(code);
  if (detail && *detail) {
    text += " (";
    text += detail;
    text += ')';
  }
  if (text.empty()) text = "transfer failed (" + std::to_string(static_cast<int>(code)) + ")";
  return text;
}

Result resultOf(Transfer& t, CURLcode code) {
  Result r;
  r.download = std::move(t.download);
  r.options = t.options;
  r.status = responseCode(t.easy);
  // The status says most about a failed answer, so it wins over the size of its error page.
  if (t.abort == Abort::Stopped)
    r.error = kCancelled;
  else if (t.abort == Abort::HttpError || r.status >= 400)
    r.error = "HTTP " + std::to_string(r.status);
  else if (t.abort == Abort::TooLarge || code == CURLE_FILESIZE_EXCEEDED)
    r.error = "body larger than " + std::to_string(t.maxBytes) + " bytes";
  else if (code != CURLE_OK)
    r.error = curlError(code, t.errorBuffer);
  else
    r.body = std::move(t.body);
  return r;
}

// Reachability: the first complete header block is the answer; the body is not waited for.
struct Probe {
  CURL* easy = nullptr;
  const std::atomic<bool>* stop = nullptr;
};

size_t onProbeHeader(char* data, size_t size, size_t count, void* user) {
  auto& p = *static_cast<Probe*>(user);
  size_t n = size * count;
  bool blankLine = (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
  if (blankLine && responseCode(p.easy) >= 200) return 0;
  return n;
}

size_t onProbeBody(char*, size_t, size_t, void*) { return 0; }

int onProbeProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Probe*>(user)->stop->load() ? 1 : 0;
}

// One worker thread drives all downloads through a multi handle: transfers run side by side
// without a thread each, connections are reused, and one wake-up reaches every transfer when
// a request arrives or the game shuts down.
class CurlWeb final : public Web {
 public:
  explicit CurlWeb(Log& log) : log_(log), noProxy_(noProxyList()) {
    if (!curlReady()) {
      log_.line("web: curl could not be initialised; downloads will fail");
      return;
    }
    multi_ = curl_multi_init();
    if (!multi_) {
      log_.line("web: curl multi handle unavailable; downloads will fail");
      return;
    }
    try {
      worker_ = std::thread([this] { run(); });
      decoder_ = std::thread([this] { decodeLoop(); });
    } catch (const std::exception& e) {
      log_.line(std::string("web: cannot start the download worker: ") + e.what());
    }
  }

  ~CurlWeb() override {
    {
      // Set under the lock the decoder waits with, so its wake-up cannot fall between its check of
      // the flag and its wait (it then slept for ever and the game hung on leaving).
      std::lock_guard<std::mutex> lock(mutex_);
      stop_.store(true);
    }
    if (multi_) curl_multi_wakeup(multi_);
    decodeWake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (decoder_.joinable()) decoder_.join();
    for (auto& p : probes_) p.thread.join();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& r : toDecode_) finished_.push_back({std::move(r.download), {}, kCancelled, 0, nullptr, {}});
      toDecode_.clear();
    }
    if (multi_) curl_multi_cleanup(multi_);
    // Whatever ended (or was cancelled) is handed over here, so no download stays open forever.
    poll();
  }

  std::shared_ptr<Download> get(const std::string& url, const RequestOptions& opts) override {
    auto download = std::make_shared<Download>(url);
    auto t = std::make_unique<Transfer>();
    t->download = download;
    t->url = url;
    t->timeoutMs = timeoutOrDefault(opts.timeoutMs);
    t->maxBytes = opts.maxBytes;
    t->options = opts;
    t->stop = &stop_;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!worker_.joinable() || !decoder_.joinable() || stop_.load()) {
        finished_.push_back({download, {}, "no download worker", 0, nullptr, {}});
        return download;
      }
      queued_.push_back(std::move(t));
      ++unfinished_;
    }
    curl_multi_wakeup(multi_);
    return download;
  }

  void poll() override {
    std::vector<Result> ready;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ready.swap(finished_);
    }
    for (auto& r : ready) {
      if (!r.error.empty() && r.error != kCancelled)
        log_.line("web: " + logSafe(r.download->url()) + ": " + logSafe(r.error));
      r.download->finish(std::move(r.body), std::move(r.error), r.status, std::move(r.picture));
    }
  }

  std::shared_ptr<Download> checkReachable(const std::string& url, int timeoutMs) override {
    auto download = std::make_shared<Download>(url);
    std::lock_guard<std::mutex> lock(mutex_);
    // Checks that have answered leave their threads; a screen that checks again gets a new one.
    for (auto it = probes_.begin(); it != probes_.end();) {
      if (it->ended->load()) {
        it->thread.join();
        it = probes_.erase(it);
      } else {
        ++it;
      }
    }
    if (stop_.load()) {
      finished_.push_back({download, {}, kCancelled, 0, nullptr, {}});
      return download;
    }
    ++unfinished_;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    try {
      probes_.push_back({std::thread([this, download, url, timeoutMs, ended] {
                           bool answered = reachable(url, timeoutMs);
                           hand({download, {}, answered ? std::string() : std::string("no answer"), 0, nullptr, {}});
                           ended->store(true);
                         }),
                         ended});
    } catch (const std::exception&) {
      --unfinished_;
      finished_.push_back({download, {}, "cannot start the check", 0, nullptr, {}});
    }
    return download;
  }

  bool reachable(const std::string& url, int timeoutMs) override {
    if (timeoutMs <= 0 || !curlReady()) return false;
    CURL* easy = curl_easy_init();
    if (!easy) return false;
    SigpipeBlock sigpipe;
    Probe probe{easy, &stop_};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    configure(easy, url, timeoutMs, noProxy_, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onProbeHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &probe);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onProbeBody);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProbeProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &probe);
    curl_easy_perform(easy);
    // Any status line counts, even an error page: the address answered.
    bool answered = responseCode(easy) > 0;
    curl_easy_cleanup(easy);
    return answered;
  }

  void drain(int timeoutMs) override {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait_for(lock, std::chrono::milliseconds(std::max(0, timeoutMs)),
                   [this] { return unfinished_ == 0; });
  }

 private:
  void run() {
    SigpipeBlock sigpipe;
    std::vector<std::unique_ptr<Transfer>> fresh;
    while (!stop_.load()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        fresh.swap(queued_);
      }
      for (auto& t : fresh) start(std::move(t));
      fresh.clear();
      int active = 0;
      curl_multi_perform(multi_, &active);
      collectEnded();
      if (stop_.load()) break;
      curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
    }
    std::vector<Result> cancelled;
    for (auto& t : running_) {
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
      cancelled.push_back({std::move(t->download), {}, kCancelled, 0, nullptr, {}});
    }
    running_.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      for (auto& t : queued_) cancelled.push_back({std::move(t->download), {}, kCancelled, 0, nullptr, {}});
      queued_.clear();
      for (auto& r : cancelled) finished_.push_back(std::move(r));
      // Pictures still being decoded and checks still waiting end on their own threads.
      unfinished_ = toDecode_.size() + probes_.size();
    }
    idle_.notify_all();
  }

  // Picture downloads are decoded here, one at a time, so neither the frame loop nor the other
  // downloads wait for a decoder; the decoder's caps bound what one picture may cost.
  void decodeLoop() {
    // A downloaded picture may show a little later; a frame may not.
    lowerThreadPriority();
    for (;;) {
      Result r;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        decodeWake_.wait(lock, [this] { return stop_.load() || !toDecode_.empty(); });
        if (stop_.load()) return;
        r = std::move(toDecode_.front());
        toDecode_.erase(toDecode_.begin());
      }
      decodeDownloadedPicture(r.body, r.options, &r.picture, &r.error);
      r.body.clear();
      r.options.decodePicture = nullptr;
      hand(std::move(r));
    }
  }

  void start(std::unique_ptr<Transfer> t) {
    t->easy = curl_easy_init();
    if (!t->easy) {
      hand({std::move(t->download), {}, "cannot create a transfer", 0});
      return;
    }
    CURL* easy = t->easy;
    configure(easy, t->url, t->timeoutMs, noProxy_, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    // MAXFILESIZE turns down a body whose announced length is too big before any of it comes;
    // 0 would mean "no limit", so an empty-only cap is left to the body callback.
    if (t->maxBytes > 0) {
      auto cap = static_cast<unsigned long long>(std::numeric_limits<curl_off_t>::max());
      curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(std::min<unsigned long long>(t->maxBytes, cap)));
    }
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, t.get());
    CURLMcode added = curl_multi_add_handle(multi_, easy);
    if (added != CURLM_OK) {
      curl_easy_cleanup(easy);
      hand({std::move(t->download), {}, curl_multi_strerror(added), 0});
      return;
    }
    running_.push_back(std::move(t));
  }

  void collectEnded() {
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      CURL* easy = msg->easy_handle;
      CURLcode code = msg->data.result;  // msg dies with the handle's removal below
      auto it = std::find_if(running_.begin(), running_.end(),
                             [easy](const auto& t) { return t->easy == easy; });
      if (it == running_.end()) continue;
      Result r = resultOf(**it, code);
      curl_multi_remove_handle(multi_, easy);
      curl_easy_cleanup(easy);
      running_.erase(it);
      hand(std::move(r));
    }
  }

  void hand(Result r) {
    if (r.options.decodePicture && r.error.empty()) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        toDecode_.push_back(std::move(r));
      }
      decodeWake_.notify_one();
      return;
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_.push_back(std::move(r));
      if (unfinished_ > 0) --unfinished_;
    }
    idle_.notify_all();
  }

  Log& log_;
  const std::string noProxy_;
  CURLM* multi_ = nullptr;
  std::atomic<bool> stop_{false};
  std::thread worker_;
  std::thread decoder_;
  struct ProbeThread {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> ended;
  };
  std::vector<ProbeThread> probes_;  // guarded by mutex_

  std::mutex mutex_;
  std::condition_variable idle_;
  std::condition_variable decodeWake_;
  std::vector<Result> toDecode_;                   // guarded by mutex_
  std::vector<std::unique_ptr<Transfer>> queued_;  // guarded by mutex_
  std::vector<Result> finished_;                   // guarded by mutex_
  size_t unfinished_ = 0;                          // queued or running; guarded by mutex_

  std::vector<std::unique_ptr<Transfer>> running_;  // worker thread only
};

}  // namespace

std::unique_ptr<Web> makeCurlWeb(Log& log) { return std::make_unique<CurlWeb>(log); }

}  // namespace zb
