#include "platform/core/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace zb {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "is a folder, not a file";
  if (S_ISFIFO(mode)) return "is a pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a file";
  if (S_ISSOCK(mode)) return "is a socket, not a file";
  return "is not a regular file";
}

std::string errnoText(int e) {
  if (e == ENOENT) return "no such file";
  if (e == EACCES || e == EPERM) return "not allowed to read it";
  return std::strerror(e);
}

}  // namespace

int openRegularFile(const std::string& path, size_t maxBytes, std::string* why, bool* missing) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return -1;
  };
  if (missing) *missing = false;
  // Non-blocking so that opening a fifo with no writer returns at once; the type is then checked
  // on the open descriptor, so a file swapped for something else in between is still caught.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    if (missing) *missing = errno == ENOENT || errno == ENOTDIR;
    return fail(errnoText(errno));
  }
  struct stat st {};
  std::string problem;
  if (::fstat(fd, &st) != 0)
    problem = errnoText(errno);
  else if (!S_ISREG(st.st_mode))
    problem = kindOf(st.st_mode);
  else if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes)
    problem = "larger than the limit of " + std::to_string(maxBytes) + " bytes";
  if (problem.empty()) return fd;
  ::close(fd);
  return fail(problem);
}

bool readRegularFile(const std::string& path, size_t maxBytes, std::string* out, std::string* why, bool* missing) {
  auto fail = [why](const std::string& w) {
    if (why) *why = w;
    return false;
  };
  int fd = openRegularFile(path, maxBytes, why, missing);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) return fail(errnoText(errno));
  std::string data;
  try {
    data.resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    return fail("not enough memory to read it");
  }
  size_t got = 0;
  // The file may grow while it is read: read to its end, but never past the limit.
  for (;;) {
    if (got == data.size()) {
      // Full: one byte more tells the end from a file that grew. Growing first would clear and
      // then drop 64 KiB for every file read whole.
      char probe;
      ssize_t n = ::read(fd, &probe, 1);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return fail(errnoText(errno));
      if (n == 0) break;
      if (data.size() >= maxBytes) return fail("larger than the limit of " + std::to_string(maxBytes) + " bytes");
      try {
        data.resize(std::min(maxBytes, data.size() + 65536));
      } catch (const std::bad_alloc&) {
        return fail("not enough memory to read it");
      }
      data[got++] = probe;
      continue;
    }
    ssize_t n = ::read(fd, &data[got], data.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errnoText(errno));
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  data.resize(got);
  *out = std::move(data);
  return true;
}

}  // namespace zb
