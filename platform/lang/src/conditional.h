// #If … #ElseIf … #Else … #EndIf: which lines of host code take part in the program, decided
// by the compile-time constants of the target it runs on (TargetMacOS, TargetX86, …).
#pragma once

#include <string_view>
#include <vector>

#include "source.h"

namespace qvr::lang {

// The kind of application host code is built as: a plain program (which may open windows), a
// console project or a desktop project. TargetConsole, TargetDesktop and TargetHasGUI follow it.
enum class Target { program, console, desktop };

// RBVersion as a plain program sees it; a project sees the version of the IDE that saved it.
constexpr double kProgramRBVersion = 2009.05;

class ConditionalLines {
 public:
  ConditionalLines(Diagnostics& diagnostics, Target target, double rb_version)
      : diagnostics_(diagnostics), target_(target), rb_version_(rb_version) {}

  // A line that starts with '#': `text` is what follows the '#', up to the end of the line.
  // Directives other than the four of conditional compilation (#pragma, …) are ignored.
  void directive(std::string_view text, Location at);
  // Whether the lines read now take part in the program.
  bool active() const { return frames_.empty() || frames_.back().taking; }
  // At the end of the source: an #If left open is reported where it starts.
  void finish();

 private:
  struct Frame {
    Location at;
    bool enclosing_active;  // whether the lines around the #If take part
    bool taking;            // whether the branch read now takes part
    bool taken;             // whether some branch has taken part already
    bool after_else;
  };

  bool condition(std::string_view text, Location at);

  Diagnostics& diagnostics_;
  Target target_;
  double rb_version_;
  std::vector<Frame> frames_;
};

}  // namespace qvr::lang
