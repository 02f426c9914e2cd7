/*
 * Remembers which method was chosen for a list of argument kinds, in a small ring. Both find and
 * remember build their key with kinds_of, and lists it refuses are neither stored nor found.
 */
#include "overload_choices.h"

#include "object_record.h"

namespace qvr::runtime {

bool OverloadChoices::kinds_of(const std::vector<Value>& args, Kinds& kinds) const {
  if (args.size() > kMostArguments) return false;
  kinds.count = args.size();
  for (size_t i = 0; i < args.size(); ++i) {
    const Value& value = args[i];
    if (value.kind() != ValueKind::Object) {
      kinds.words[i] = static_cast<uintptr_t>(value.kind());
      continue;
    }
    // A class's address is never as small as a kind's number.
    const Class* cls = value.object_pointer()->cls;
    if (cls == array_class_) return false;
    // The exact class is the key, so an object of a subclass does not match an entry made for its
    // superclass.
    kinds.words[i] = reinterpret_cast<uintptr_t>(cls);
  }
  return true;
}

bool OverloadChoices::same(const Kinds& a, const Kinds& b) {
  if (a.count != b.count) return false;
  for (size_t i = 0; i < a.count; ++i)
    if (a.words[i] != b.words[i]) return false;
  return true;
}

const Method* OverloadChoices::find(const std::vector<Value>& args) const {
  Kinds kinds;
  if (!kinds_of(args, kinds)) return nullptr;
  // A slot not yet filled has no method and is skipped.
  for (const Choice& choice : kept_)
    if (choice.method && same(choice.kinds, kinds)) return choice.method;
  return nullptr;
}

void OverloadChoices::remember(const std::vector<Value>& args, const Method& chosen) {
  Choice choice;
  if (!kinds_of(args, choice.kinds)) return;
  // Only the address is kept, so the method must outlive this entry.
  choice.method = &chosen;
  kept_[next_] = choice;
  // Once the ring is full, the oldest choice is overwritten.
  next_ = (next_ + 1) % kKept;
}

}  // namespace qvr::runtime
