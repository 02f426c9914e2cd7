// Cooperative threads of host code: each loop boundary (Next, Wend, Loop) is a point where the
// running thread may give way to the next ready one. While no Thread runs, a boundary costs one
// test of `threads_alive`.
#pragma once

namespace qvr::lang {

// The Threads started and not yet ended.
extern int threads_alive;

// A loop boundary: the running thread gives way once its turn is used up.
void thread_boundary();
// Gives way now to the next ready thread, if any (DoEvents).
void thread_yield();
// When the program ends: every thread still alive is killed and unwinds, so that what its
// frames hold is given back.
void end_threads();

inline void loop_boundary() {
  if (__builtin_expect(threads_alive != 0, 0)) thread_boundary();
}

}  // namespace qvr::lang
