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
#include <vector>

#include "qvr/lang/lang.h"
#include "qvr/runtime/runtime.h"

namespace {

// Loop passes and calls a program may make, and the longest string it may make: enough for what
// a short program does on purpose.
constexpr long kStepLimit = 10000;
constexpr size_t kStringLimit = size_t(1) << 24;

std::string work_folder;
int fuzzer_folder = -1;  // where the fuzzer was started, for its own relative paths

[[noreturn]] void refuse(const char* why) {
  std::fprintf(stderr, "fuzz_lang: %s (%s)\n", why, std::strerror(errno));
  std::exit(1);
}

// What libFuzzer reads and writes once the fuzzer has given up root: the dictionary, the corpus
// folders (it writes into the first) and the artifacts' folder, each with the access it needs.
struct FuzzerPath {
  std::string path;
  int access;  // R_OK, W_OK
};

std::vector<FuzzerPath> fuzzer_paths(int argc, char** argv) {
  std::vector<FuzzerPath> paths;
  bool first_corpus = true;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("-artifact_prefix=", 0) == 0) {
      std::string prefix = arg.substr(std::strlen("-artifact_prefix="));
      paths.push_back({prefix.substr(0, prefix.rfind('/') + 1), W_OK});
    } else if (arg.rfind("-dict=", 0) == 0) {
      paths.push_back({arg.substr(std::strlen("-dict=")), R_OK});
    } else if (!arg.empty() && arg[0] != '-') {
      // A file is an input to run once; of the folders, the first takes what is new.
      struct stat st;
      bool folder = stat(arg.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
      paths.push_back({arg, folder && first_corpus ? R_OK | W_OK : R_OK});
      if (folder) first_corpus = false;
    }
  }
  return paths;
}

// Root gives way to nobody, after giving nobody the folders libFuzzer writes into; a fuzzer that
// would still be root does not run, nor one whose files nobody cannot reach.
void drop_privileges(int argc, char** argv) {
  std::vector<FuzzerPath> paths = fuzzer_paths(argc, argv);
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody) refuse("there is no user nobody to run the programs as");
    for (const FuzzerPath& p : paths) {
      struct stat st;
      if ((p.access & W_OK) && !p.path.empty() && stat(p.path.c_str(), &st) == 0 &&
          S_ISDIR(st.st_mode) && chown(p.path.c_str(), nobody->pw_uid, nobody->pw_gid) != 0)
        refuse(("cannot give " + p.path + " to the user nobody").c_str());
    }
    if (setgroups(0, nullptr) != 0 || setgid(nobody->pw_gid) != 0 || setuid(nobody->pw_uid) != 0)
      refuse("cannot become the user nobody");
    // Giving up root makes the process undumpable, and LeakSanitizer could not inspect it.
    prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  }
  if (geteuid() == 0 || getuid() == 0) refuse("the programs must not run as root");
  for (const FuzzerPath& p : paths)
    if (!p.path.empty() && access(p.path.c_str(), p.access) != 0)
      refuse((p.path + " cannot be reached by the user the programs run as; keep the tree where "
                       "others may read it")
                 .c_str());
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
  fuzzer_folder = open(".", O_PATH | O_DIRECTORY);
  if (fuzzer_folder < 0) refuse("cannot keep the folder the fuzzer started in");
  drop_privileges(*argc, *argv);
  char folder[] = "/tmp/qvr-fuzz-lang-XXXXXX";
  if (!mkdtemp(folder)) refuse("cannot make a work folder");
  work_folder = folder;  // the name is the run's own; each program makes the folder anew
  remove_work_folder();
  std::atexit(remove_work_folder);
  // SpecialFolder.Temporary is the program's folder too, and goes with it.
  setenv("TMPDIR", folder, 1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host();
  static FILE* sink = std::fopen("/dev/null", "w");
  qvr::lang::RunOptions options;
  options.out = options.err = sink;
  options.step_limit = kStepLimit;
  options.string_limit = kStringLimit;
  if (mkdir(work_folder.c_str(), 0700) != 0 || chdir(work_folder.c_str()) != 0)
    refuse("cannot enter the work folder");
  qvr::lang::run_source("fuzz.rbs", std::string(reinterpret_cast<const char*>(data), size),
                        options);
  if (fchdir(fuzzer_folder) != 0) refuse("cannot go back to the folder the fuzzer started in");
  remove_work_folder();
  return 0;
}
