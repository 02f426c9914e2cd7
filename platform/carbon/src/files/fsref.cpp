// FSRefs: made from paths and from names inside a directory, turned back into paths, compared.
#include <Carbon/Files.h>

#include <cstring>

#include "files/items.h"
#include "files/journal_args.h"
#include "files/names.h"
#include "qvr/cf/file_items.h"
#include "qvr/support/entry.h"
#include "qvr/support/faults.h"
#include "qvr/support/journal.h"

using namespace qvr::carbon::files;
using qvr::support::fault_hit;
using qvr::support::guarded;
using qvr::support::JournalCall;

namespace {

template <typename Status>
Status finish(JournalCall& call, Status status) {
  call.result(std::to_string(status));
  return status;
}

}  // namespace

OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  JournalCall call("FSPathMakeRef");
  call.raw(journal_path(path))
      .raw(journal_out(ref, "FSRef"))
      .raw(journal_out(isDirectory, "Boolean"));
  return guarded<OSStatus>(ioErr, [&]() -> OSStatus {
    if (fault_hit("FSPathMakeRef")) return finish<OSStatus>(call, ioErr);
    if (!path || !ref) return finish<OSStatus>(call, paramErr);
    auto canonical = qvr::cf::files::canonical(reinterpret_cast<const char*>(path));
    if (!canonical) return finish<OSStatus>(call, status_from_errno());
    make_ref(*canonical, ref);
    if (isDirectory) *isDirectory = is_directory(*canonical);
    return finish<OSStatus>(call, noErr);
  });
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxSize) {
  JournalCall call("FSRefMakePath");
  call.raw(journal_ref(ref)).raw(journal_out(path, "buffer")).arg(maxSize);
  return guarded<OSStatus>(ioErr, [&]() -> OSStatus {
    if (fault_hit("FSRefMakePath")) return finish<OSStatus>(call, ioErr);
    if (!ref || !path) return finish<OSStatus>(call, paramErr);
    std::string found;
    OSErr status = resolve_ref(ref, &found);
    if (status != noErr) return finish<OSStatus>(call, status);
    if (found.size() >= maxSize) return finish<OSStatus>(call, pathTooLongErr);
    std::memcpy(path, found.c_str(), found.size() + 1);
    return finish<OSStatus>(call, noErr);
  });
}

OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  JournalCall call("FSCompareFSRefs");
  call.raw(journal_ref(ref1)).raw(journal_ref(ref2));
  return guarded<OSErr>(ioErr, [&]() -> OSErr {
    if (fault_hit("FSCompareFSRefs")) return finish<OSErr>(call, ioErr);
    if (!ref1 || !ref2) return finish<OSErr>(call, paramErr);
    auto first = qvr::cf::files::read_ref(ref1);
    auto second = qvr::cf::files::read_ref(ref2);
    if (!first || !second) return finish<OSErr>(call, nsvErr);
    return finish<OSErr>(call, *first == *second ? OSErr(noErr) : OSErr(errFSRefsDifferent));
  });
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef) {
  JournalCall call("FSMakeFSRefUnicode");
  call.raw(journal_ref(parentRef))
      .arg(nameLength)
      .raw(journal_unicode(name, nameLength))
      .arg(textEncodingHint)
      .raw(journal_out(newRef, "FSRef"));
  return guarded<OSErr>(ioErr, [&]() -> OSErr {
    if (fault_hit("FSMakeFSRefUnicode")) return finish<OSErr>(call, ioErr);
    if (!parentRef || !newRef || (!name && nameLength > 0)) return finish<OSErr>(call, paramErr);
    if (nameLength > 255) return finish<OSErr>(call, errFSNameTooLong);
    if (nameLength == 0) return finish<OSErr>(call, bdNamErr);
    std::string parent;
    OSErr status = resolve_ref(parentRef, &parent);
    if (status != noErr) return finish<OSErr>(call, status);
    if (!is_directory(parent)) return finish<OSErr>(call, errFSNotAFolder);
    auto posix = posix_name_from_unicode(
        std::u16string_view(reinterpret_cast<const char16_t*>(name), nameLength));
    if (!posix) return finish<OSErr>(call, bdNamErr);
    auto found = find_in_directory(parent, *posix);
    auto canonical = found ? qvr::cf::files::canonical(*found) : std::nullopt;
    if (!canonical) return finish<OSErr>(call, fnfErr);
    make_ref(*canonical, newRef);
    return finish<OSErr>(call, noErr);
  });
}
