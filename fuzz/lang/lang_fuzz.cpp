// The language on arbitrary text: each input is read and checked against the plug-ins, and a
// program that passes the check is run, with a step limit so that endless loops end. Programs
// nobody has read run as an unprivileged user (nobody, when the fuzzer is started as root) in a
// folder of their own, made anew for each one. Every input ends in a clean result or in errors,
// never a crash.
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

// Loop passes and calls a program may make: enough for what a short program does on purpose.
constexpr long kStepLimit = 10000;

std::string work_folder;
int fuzzer_folder = -1;  // where the fuzzer was started, for its own relative paths

[[noreturn]] void refuse(const char* why) {
  std::fprintf(stderr, "fuzz_lang: %s (%s)\n", why, std::strerror(errno));
  std::exit(1);
}

// The folders libFuzzer writes into (the first corpus folder, the artifacts' folder) are given
// to `user` before the fuzzer gives up root.
void hand_over_output_folders(int argc, char** argv, uid_t user, gid_t group) {
  bool first_corpus = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    std::string folder;
    if (arg.rfind("-artifact_prefix=", 0) == 0) {
      folder = arg.substr(std::strlen("-artifact_prefix="));
      folder = folder.substr(0, folder.rfind('/') + 1);
    } else if (arg[0] != '-' && first_corpus) {
      folder = arg;
      first_corpus = false;
    }
    struct stat st;
    if (!folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        chown(folder.c_str(), user, group) != 0)
      refuse(("cannot give " + folder + " to the unprivileged user").c_str());
  }
}

// Root gives way to nobody; a fuzzer that would still be root does not run.
void drop_privileges(int argc, char** argv) {
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) refuse("there is no user nobody to run the programs as");
    hand_over_output_folders(argc, argv, nobody->pw_uid, nobody->pw_gid);
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      refuse("cannot become the user nobody");
    // Giving up root makes the process undumpable, and LeakSanitizer could not inspect it.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  }
  if (geteuid() == 0 || getuid() == 0) refuse("the programs must not run as root");
}

int remove_entry(const char* path, const struct stat*, int, FTW*) {
  return std::remove(path);
}

// What a program left in the work folder goes after it, the folder too.
void remove_work_folder() {
  nftw(work_folder.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

qvr::runtime::Runtime& host() {
  // One runtime for the whole run, its plug-ins loaded once: the fuzzer keeps counters in the
  // code of every library, and a plug-in unloaded after each program would take them away.
  static qvr::runtime::Runtime* runtime = [] {
    auto* made = new qvr::runtime::Runtime;
    made->load_standard_plugins();
    return made;
  }();
  return *runtime;
}

}  // namespace

// The Quartz and Carbon objects that instances with a Release flag wrap are given back only when
// host code sets the flag (a new CGMutablePathQVR does not own its path): a program that never
// sets it leaves them behind, as it would on the Mac. The fuzzer cannot tell those from real
// leaks, which the tests' live-object counts watch.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:CGPathCreateMutable\n"
         "leak:CGPathCreateCopy\n"
         "leak:CGPathCreateMutableCopy\n"
         "leak:CGFunctionCreate\n"
         "leak:CGShadingCreateAxial\n"
         "leak:CGShadingCreateRadial\n"
         "leak:CreateNewWindow\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  host();  // the plug-ins are read while the files of the build may still be read
  drop_privileges(*argc, *argv);
  char folder[] = "/tmp/qvr-fuzz-lang-XXXXXX";
  if (!mkdtemp(folder)) refuse("cannot make a work folder");
  work_folder = folder;  // the name is the run's own; each program makes the folder anew
  remove_work_folder();
  std::atexit(remove_work_folder);
  fuzzer_folder = open(".", O_RDONLY | O_DIRECTORY);
  if (fuzzer_folder < 0) refuse("cannot keep the folder the fuzzer started in");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host();
  static FILE* sink = std::fopen("/dev/null", "w");
  qvr::lang::RunOptions options;
  options.out = options.err = sink;
  options.step_limit = kStepLimit;
  if (mkdir(work_folder.c_str(), 0700) != 0 || chdir(work_folder.c_str()) != 0)
    refuse("cannot enter the work folder");
  qvr::lang::run_source("fuzz.rbs", std::string(reinterpret_cast<const char*>(data), size),
                        options);
  if (fchdir(fuzzer_folder) != 0) refuse("cannot go back to the folder the fuzzer started in");
  remove_work_folder();
  return 0;
}
