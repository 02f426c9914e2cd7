// A file written beside its final path under a temporary name and moved onto the path only
// once it is complete: readers find the old file, or the whole new one, never a part of it.
#pragma once

#include <CoreFoundation/CFURL.h>

#include <memory>
#include <string>

namespace qvr::quartz {

class AtomicFile {
 public:
  // Null, with errno set, when no file can be made at `path`: a missing directory, no
  // permission to make a file there, an existing file this process may not write, or anything
  // but a regular file in the way. A replacement keeps the mode of the file it replaces. Stale
  // temporary files of `path`, left by writers that have died, are removed.
  static std::unique_ptr<AtomicFile> create(const std::string& path);
  ~AtomicFile();  // removes the temporary file unless it was committed
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool write(const void* bytes, size_t count);
  // Flushes the bytes to disk and moves the file onto its path. False (and the temporary file
  // is gone) when that fails.
  bool commit();
  // Throws the bytes away; the path keeps what it held.
  void discard();

  const std::string& path() const { return path_; }
  const std::string& temporary_path() const { return temporary_path_; }

 private:
  AtomicFile(std::string path, std::string temporary_path, int fd);

  std::string path_;
  std::string temporary_path_;
  int fd_;
};

// The path of a file URL in the file system's representation; empty for a URL that is not a
// file path or names a directory.
std::string file_path_of(CFURLRef url);

}  // namespace qvr::quartz
