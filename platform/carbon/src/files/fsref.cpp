// FSRefs: made from paths and from names inside a directory, turned back into paths, compared.
#include <Carbon/Files.h>

#include <cstring>

#include "entry.h"
#include "files/items.h"
#include "files/names.h"
#include "qvr/cf/file_items.h"

using namespace qvr::carbon;
using namespace qvr::carbon::files;

// The path is made canonical first and the ref is written from the result, so the outputs are set
// only once the item has been found. isDirectory may be null.
OSStatus FSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory) {
  Entry call("FSPathMakeRef", lazy([&] { return journal_path(path); }), present(ref, "<FSRef>"),
             present(isDirectory, "<Boolean>"));
  return call.returns(guarded(OSStatus(ioErr), [&]() -> OSStatus {
    if (call.faulted()) return ioErr;
    if (!path || !ref) return paramErr;
    auto canonical = qvr::cf::files::canonical(reinterpret_cast<const char*>(path));
    // status_from_errno reads errno, so no other call may come between it and the failed lookup.
    if (!canonical) return status_from_errno();
    make_ref(*canonical, ref);
    if (isDirectory) *isDirectory = is_directory(*canonical);
    return noErr;
  }));
}

OSStatus FSRefMakePath(const FSRef* ref, UInt8* path, UInt32 maxSize) {
  Entry call("FSRefMakePath", ref, present(path, "<buffer>"), maxSize);
  return call.returns(guarded(OSStatus(ioErr), [&]() -> OSStatus {
    if (call.faulted()) return ioErr;
    if (!ref || !path) return paramErr;
    std::string found;
    OSErr status = resolve_ref(ref, &found);
    if (status != noErr) return status;
    // The terminating NUL needs a byte of its own: a maxSize of 10 takes a path of at most 9
    // bytes, and a maxSize of 0 takes none. The buffer is untouched on failure.
    if (found.size() >= maxSize) return pathTooLongErr;
    std::memcpy(path, found.c_str(), found.size() + 1);
    return noErr;
  }));
}

// Compares the ids held in the two refs without looking up either path, so no check is made here
// that the items still exist.
OSErr FSCompareFSRefs(const FSRef* ref1, const FSRef* ref2) {
  Entry call("FSCompareFSRefs", ref1, ref2);
  return call.returns(guarded(OSErr(ioErr), [&]() -> OSErr {
    if (call.faulted()) return ioErr;
    if (!ref1 || !ref2) return paramErr;
    auto first = qvr::cf::files::read_ref(ref1);
    auto second = qvr::cf::files::read_ref(ref2);
    if (!first || !second) return nsvErr;
    return *first == *second ? OSErr(noErr) : OSErr(errFSRefsDifferent);
  }));
}

OSErr FSMakeFSRefUnicode(const FSRef* parentRef, UniCharCount nameLength, const UniChar* name,
                         TextEncoding textEncodingHint, FSRef* newRef) {
  Entry call("FSMakeFSRefUnicode", parentRef, nameLength,
             lazy([&] { return journal_unicode(name, nameLength); }), textEncodingHint,
             present(newRef, "<FSRef>"));
  return call.returns(guarded(OSErr(ioErr), [&]() -> OSErr {
    if (call.faulted()) return ioErr;
    // A null name with a length of 0 passes this test and is answered with bdNamErr below.
    if (!parentRef || !newRef || (!name && nameLength > 0)) return paramErr;
    // The length counts UTF-16 units, not characters or bytes: 255 passes and 256 does not.
    if (nameLength > 255) return errFSNameTooLong;
    if (nameLength == 0) return bdNamErr;
    std::string parent;
    OSErr status = resolve_ref(parentRef, &parent);
    if (status != noErr) return status;
    if (!is_directory(parent)) return errFSNotAFolder;
    auto posix = posix_name_from_unicode(
        std::u16string_view(reinterpret_cast<const char16_t*>(name), nameLength));
    if (!posix) return bdNamErr;
    auto found = find_in_directory(parent, *posix);
    // The item can vanish between the search and this call, so a miss in either one ends as
    // fnfErr.
    auto canonical = found ? qvr::cf::files::canonical(*found) : std::nullopt;
    if (!canonical) return fnfErr;
    make_ref(*canonical, newRef);
    return noErr;
  }));
}
