// Files that appear complete or not at all.
#include "qvr/quartz/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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

bool all_of(const std::string& text, int (*is_kind)(int)) {
  for (char c : text)
    if (!is_kind(static_cast<unsigned char>(c))) return false;
  return !text.empty();
}

// The process whose temporary file of `leaf` this is, as temporary_name spells it:
// "." leaf "." pid "." 8 hexadecimal digits ".tmp". 0 for any other name.
pid_t writer_of(const std::string& name, const std::string& leaf) {
  const std::string prefix = "." + leaf + ".", suffix = ".tmp";
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix))
    return 0;
  std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  size_t dot = middle.find('.');
  if (dot == std::string::npos || middle.size() - dot - 1 != 8) return 0;
  std::string pid = middle.substr(0, dot), random = middle.substr(dot + 1);
  if (!all_of(pid, isdigit) || pid.size() > 9 || !all_of(random, isxdigit)) return 0;
  return static_cast<pid_t>(std::stol(pid));
}

// Temporary files of `path` left by writers that died before they finished: nothing will
// ever move them onto the path or remove them. Those of live processes are theirs.
void remove_stale_temporaries(const std::string& path) {
  std::string directory = directory_of(path), leaf = leaf_of(path);
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    pid_t writer = writer_of(entry->d_name, leaf);
    if (writer == 0 || kill(writer, 0) == 0 || errno != ESRCH) continue;
    struct stat info;
    std::string stale = (directory == "/" ? "" : directory) + "/" + entry->d_name;
    if (lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode)) unlink(stale.c_str());
  }
  closedir(dir);
}

// Whether the file system lets this process write the existing file `path`, as a shell's
// `> path` would ask; errno tells why not.
bool writable(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  close(fd);
  return true;
}

}  // namespace

std::unique_ptr<AtomicFile> AtomicFile::create(const std::string& path) {
  if (path.empty() || path.back() == '/') {
    errno = EISDIR;
    return nullptr;
  }
  struct stat existing;
  bool replaces = stat(path.c_str(), &existing) == 0;
  if (replaces && S_ISDIR(existing.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  // A pipe, a device or a socket is not a document to replace.
  if (replaces && !S_ISREG(existing.st_mode)) {
    errno = EINVAL;
    return nullptr;
  }
  if (replaces && !writable(path)) return nullptr;
  remove_stale_temporaries(path);
  for (unsigned attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = temporary_name(path, attempt);
    // A new file gets 0666 under the umask, as any new file does; a replacement keeps the mode
    // of the file it replaces, and nobody else can read it before it has that mode.
    int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replaces ? 0600 : 0666);
    if (fd < 0) {
      if (errno != EEXIST) return nullptr;
      continue;
    }
    if (replaces && fchmod(fd, existing.st_mode & 07777) != 0) {
      int error = errno;
      close(fd);
      unlink(temporary.c_str());
      errno = error;
      return nullptr;
    }
    return std::unique_ptr<AtomicFile>(new AtomicFile(path, temporary, fd));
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
