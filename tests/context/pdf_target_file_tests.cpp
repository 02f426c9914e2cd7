// The files documents are written to, as host code names them with folder items.
#include <gmock/gmock.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "pdf_document_test.h"
#include "qvr/runtime/folder_item.h"

namespace pdf_plugin {
namespace {

using qvr::runtime::folder_item_exists;
using qvr::runtime::folder_item_length;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// "café.pdf" as one character and as "e" with a combining acute accent.
const std::string kComposed = "caf\xC3\xA9.pdf", kDecomposed = "cafe\xCC\x81.pdf";

class TargetFile : public PDFDocumentTest {
 protected:
  // A one-page document written through the folder item method.
  bool write_document(const ObjectRef& file, const char* title) {
    ObjectRef context = new_document(declaration::kItemFile,
                                     {rect(0, 0, 20, 20), text(title), Value(), Value()}, file);
    if (!context) return false;
    red_page(context, nullptr, rect(0, 0, 10, 10));
    return true;
  }
  std::string title_of(const std::string& name) {
    std::optional<pdf_test::ReadBack> read = this->read(name);
    return read ? read->info["/Title"] : "<unreadable>";
  }
  mode_t mode_of(const std::string& name) {
    struct stat info;
    return stat(path(name).c_str(), &info) == 0 ? info.st_mode : 0;
  }
};

// A user whom the file system holds to permissions: the tests run as root in CI, and root may
// write any file. The body runs in a child process, under that user's ids when this process
// is root, and its result comes back as the child's exit status; -1 when it could not run.
class AsUnprivilegedUser {
 public:
  AsUnprivilegedUser() {
    if (geteuid() != 0) {
      uid_ = geteuid(), gid_ = getegid();
      return;
    }
    const passwd* nobody = getpwnam("nobody");
    uid_ = nobody ? nobody->pw_uid : 65534;
    gid_ = nobody ? nobody->pw_gid : 65534;
  }
  // Makes the user the owner of `path`, so that only its mode decides.
  void own(const std::string& path) const { EXPECT_EQ(chown(path.c_str(), uid_, gid_), 0); }
  int run(const std::function<int()>& body) const {
    pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
      bool dropped =
          geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(gid_) == 0 && setuid(uid_) == 0);
      _exit(dropped && geteuid() != 0 ? body() : 99);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  uid_t uid_;
  gid_t gid_;
};

// The plug-in names a new file in canonical decomposition, as the Mac's file system stores it;
// host code finds it whichever form it asks in, and a later document replaces it.
TEST_F(TargetFile, ADocumentIsFoundUnderEitherFormOfItsName) {
  ASSERT_TRUE(write_document(item(kComposed), "first"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kDecomposed));
  for (const std::string& asked : {kComposed, kDecomposed}) {
    EXPECT_TRUE(folder_item_exists(item(asked)));
    EXPECT_EQ(runtime.get_property(item(asked), "Exists"), Value::boolean(true));
    EXPECT_GT(folder_item_length(item(asked)), 0);
  }
  ASSERT_TRUE(write_document(item(kComposed), "second"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kDecomposed));
  EXPECT_EQ(title_of(kDecomposed), "second");
}

TEST_F(TargetFile, AFileOfAnEquivalentNameIsReplacedUnderItsOwnName) {
  std::ofstream(path(kComposed)) << "not yet a document";
  ASSERT_TRUE(write_document(item(kDecomposed), "replaced"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(kComposed));
  EXPECT_EQ(title_of(kComposed), "replaced");
}

struct ModeCase {
  const char* label;
  int existing_mode;  // -1: no file yet
  mode_t umask;
  bool written;  // whether the plug-in makes a document
  mode_t mode_after;
};

const ModeCase kModes[] = {
    {"write-protected: refused, left as it was", 0444, 022, false, 0444},
    {"private: stays private", 0600, 022, true, 0600},
    {"group-readable under a strict umask: kept", 0640, 077, true, 0640},
    {"world-writable: kept", 0666, 022, true, 0666},
    {"new, under umask 022", -1, 022, true, 0644},
    {"new, under umask 027", -1, 027, true, 0640},
};

// Writing a document does what writing the file would: it refuses a file the user may not
// write, keeps the mode of the file it replaces, and gives a new file the mode of any new file.
TEST_F(TargetFile, AReplacementIsRefusedOrKeepsTheModeAsTheFileSystemSays) {
  AsUnprivilegedUser user;
  user.own(dir.path());
  for (const ModeCase& c : kModes) {
    SCOPED_TRACE(c.label);
    const std::string name = "document.pdf";
    if (c.existing_mode >= 0) {
      std::ofstream(path(name)) << "the old file";
      user.own(path(name));
      ASSERT_EQ(chmod(path(name).c_str(), mode_t(c.existing_mode)), 0);
    }
    int written = user.run([&] {
      umask(c.umask);
      return write_document(item(name), "new") ? 1 : 0;
    });
    EXPECT_EQ(written, c.written ? 1 : 0);
    EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(name));
    EXPECT_EQ(mode_of(name) & 07777, c.mode_after);
    if (c.written) {
      EXPECT_EQ(title_of(name), "new");
    } else {
      EXPECT_EQ(pdf_test::file_contents(path(name)), "the old file");
    }
    std::remove(path(name).c_str());
  }
}

TEST_F(TargetFile, NoDocumentInAFolderTheUserMayNotWrite) {
  AsUnprivilegedUser user;
  user.own(dir.path());
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_EQ(user.run([&] { return write_document(item("new.pdf"), "new") ? 1 : 0; }), 0);
  EXPECT_EQ(chmod(dir.path().c_str(), 0700), 0);
  EXPECT_THAT(pdf_test::directory_entries(dir.path()), ::testing::IsEmpty());
}

// Only a regular file is replaced by a document: a pipe, a socket or a device stays as it is.
TEST_F(TargetFile, WhatIsNoRegularFileIsNotReplaced) {
  struct Target {
    const char* label;
    std::function<bool(const std::string&)> make;
    mode_t type;
  };
  const Target targets[] = {
      {"a pipe", [](const std::string& at) { return mkfifo(at.c_str(), 0644) == 0; }, S_IFIFO},
      {"a socket",
       [](const std::string& at) {
         int fd = socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::strncpy(address.sun_path, at.c_str(), sizeof address.sun_path - 1);
         bool bound = bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
         close(fd);
         return bound;
       },
       S_IFSOCK},
      {"a device",
       [](const std::string& at) { return mknod(at.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
       S_IFCHR},
  };
  for (const Target& t : targets) {
    SCOPED_TRACE(t.label);
    const std::string name = "target.pdf";
    if (!t.make(path(name))) {
      EXPECT_EQ(t.type, mode_t(S_IFCHR)) << "only a device may be beyond this user to make";
      continue;
    }
    EXPECT_FALSE(write_document(item(name), "refused"));
    EXPECT_THAT(pdf_test::directory_entries(dir.path()), ElementsAre(name));
    EXPECT_EQ(mode_of(name) & S_IFMT, t.type);
    std::remove(path(name).c_str());
  }
}

// A writer killed before it finished leaves its temporary file beside the target; the next
// document written there removes it, and nothing that belongs to a live writer or to another
// target.
TEST_F(TargetFile, StaleTemporaryFilesOfDeadWritersAreRemoved) {
  pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  ASSERT_NE(kill(dead, 0), 0);
  const std::string stale = ".doc.pdf." + std::to_string(dead) + ".0badf00d.tmp";
  const std::string live = ".doc.pdf." + std::to_string(getpid()) + ".0badf00d.tmp";
  const std::string other = ".other.pdf." + std::to_string(dead) + ".0badf00d.tmp";
  const std::string unlike = ".doc.pdf." + std::to_string(dead) + ".tmp";
  for (const std::string& name : {stale, live, other, unlike})
    std::ofstream(path(name)) << std::string(4096, 'x');
  ASSERT_TRUE(write_document(item("doc.pdf"), "after a crash"));
  EXPECT_THAT(pdf_test::directory_entries(dir.path()),
              UnorderedElementsAre("doc.pdf", live, other, unlike));
  EXPECT_EQ(title_of("doc.pdf"), "after a crash");
}

}  // namespace
}  // namespace pdf_plugin
