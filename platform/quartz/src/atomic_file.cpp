// Files that appear complete or not at all.
#include "qvr/quartz/atomic_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <random>

namespace qvr::quartz {
namespace {

std::string directory_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A name no other writer uses: hidden, beside the target, so the rename stays on one file
// system and is atomic.
std::string temporary_name(const std::string& path, unsigned attempt) {
  static std::minstd_rand random(static_cast<unsigned>(getpid()) * 7919u);
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%u.%08x.tmp", static_cast<unsigned>(getpid()),
                static_cast<unsigned>(random()) ^ attempt);
  std::string directory = directory_of(path);
  return (directory == "/" ? "" : directory) + "/." + leaf_of(path) + suffix;
}

void sync_directory(const std::string& directory) {
  int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& path) {
  if (path.empty() || path.back() == '/') {
    errno = EISDIR;
    return nullptr;
  }
  struct stat existing;
  if (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name(path, attempt);
    // 0666 under the umask: the file ends up with the mode any newly created file gets.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return std::unique_ptr<AtomicFile>(new AtomicFile(path, temporary, fd));
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

AtomicFile::AtomicFile(std::string path, std::string temporary_path, int fd)
    : path_(std::move(path)), temporary_path_(std::move(temporary_path)), fd_(fd) {}

AtomicFile::~AtomicFile() {
  discard();
}

bool AtomicFile::write(const void* bytes, size_t count) {
  if (fd_ < 0) return false;
  const char* next = static_cast<const char*>(bytes);
  while (count > 0) {
    ssize_t written = ::write(fd_, next, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    next += written;
    count -= static_cast<size_t>(written);
  }
  return true;
}

bool AtomicFile::commit() {
  if (fd_ < 0) return false;
  bool flushed = fsync(fd_) == 0;
  bool closed = close(fd_) == 0;
  fd_ = -1;
  if (!flushed || !closed || rename(temporary_path_.c_str(), path_.c_str()) != 0) {
    unlink(temporary_path_.c_str());
    return false;
  }
  sync_directory(directory_of(path_));
  return true;
}

void AtomicFile::discard() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  unlink(temporary_path_.c_str());
}

std::string file_path_of(CFURLRef url) {
  if (!url || CFURLHasDirectoryPath(url)) return {};
  UInt8 buffer[PATH_MAX];
  if (!CFURLGetFileSystemRepresentation(url, true, buffer, sizeof buffer)) return {};
  return reinterpret_cast<const char*>(buffer);
}

}  // namespace qvr::quartz
