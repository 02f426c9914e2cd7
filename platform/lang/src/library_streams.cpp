// The library's file streams: BinaryStream (numbers and bytes at a position, in either byte
// order), TextInputStream (lines and the whole text, in an encoding) and TextOutputStream (text
// with a line delimiter), opened by a FolderItem's members. A stream that cannot be opened is
// Nil; a stream keeps its file open until Close or until the stream goes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "library_functions.h"
#include "machine.h"
#include "names.h"
#include "qvr/runtime/folder_item.h"

namespace qvr::lang {

namespace {

// Gives stream objects their behaviour by keeping a C FILE and its settings in a side table keyed
// by the object's address. The checking half (stream_member, stream_opener, new_binary_stream)
// looks a name up in a constant table and builds a LibCall whose parameter is the row's index. The
// running half (run_open, run_member, store_member and the number functions) uses that index to
// find the row again, then the stream through open_stream. An entry is filled when a stream is
// opened, loses its file at Close and is erased by the finalizer. define_stream_classes must
// therefore have run before streams are made, or their files stay open.
constexpr const char* kBinary = "BinaryStream";
constexpr const char* kTextIn = "TextInputStream";
constexpr const char* kTextOut = "TextOutputStream";

// What the runtime object itself does not hold. A null file means closed, and writable stays false
// unless run_open sets it, so a stream over a string refuses writes.
struct Stream {
  FILE* file = nullptr;
  bool writable = false;
  bool little_endian = false;  // the host's binary streams are big-endian to start with
  uint32_t encoding = kEncodingUTF8;
  std::string delimiter = "\n";
  // Held by pointer so that the characters keep their address: the file made by fmemopen reads
  // them in place. It also tells file_length that there is no real file to ask.
  std::unique_ptr<std::string> bytes;  // what a stream over a string reads
};

// An unordered_map keeps references to its entries valid when others are added, so a Stream& lasts
// until its own entry is erased.
std::unordered_map<const void*, Stream>& streams() {
  static std::unordered_map<const void*, Stream> held;
  return held;
}

[[noreturn]] void io_error(const std::string& message) {
  raise_error("IOException", message);
}

// The stream a member is used on, open.
Stream& open_stream(LibCall& c, Frame& f, const char* member) {
  Obj o = c.args[0]->object(f);
  if (!o) raise_nil_object(std::string(member) + " was used on Nil");
  // An object without an entry gets an empty one here, whose null file then counts as closed.
  Stream& s = streams()[o.get()];
  if (!s.file) io_error(std::string(member) + ": the stream is closed");
  return s;
}

void need_writable(const Stream& s, const char* member) {
  if (!s.writable) io_error(std::string(member) + ": the stream was opened for reading only");
}

// ---- opening, from a FolderItem ----

enum class Open { create_binary, open_binary, open_text, create_text, append_text };

// One row for each way to open a file: the class of the stream it gives and how many arguments it
// takes. The row's index travels in the call's parameter.
struct Opener {
  const char* name;
  Open how;
  const char* made;
  unsigned char least, most;  // arguments
};
const Opener kOpeners[] = {
    {"CreateBinaryFile", Open::create_binary, kBinary, 0, 1},
    {"OpenAsBinaryFile", Open::open_binary, kBinary, 0, 1},
    {"OpenAsTextFile", Open::open_text, kTextIn, 0, 0},
    {"CreateTextFile", Open::create_text, kTextOut, 0, 0},
    {"AppendToTextFile", Open::append_text, kTextOut, 0, 0},
};

// The file, opened as asked; null when it cannot be, or is not a regular file.
FILE* open_file(const std::string& path, Open how, bool write) {
  // The modes differ in what they do to the file: w+b and wb empty an existing one or create it,
  // ab keeps its text and writes at the end, and rb and r+b need it to exist already.
  const char* mode = "rb";
  switch (how) {
    case Open::create_binary:
      mode = "w+b";
      break;
    case Open::open_binary:
      mode = write ? "r+b" : "rb";
      break;
    case Open::open_text:
      mode = "rb";
      break;
    case Open::create_text:
      mode = "wb";
      break;
    case Open::append_text:
      mode = "ab";
      break;
  }
  struct stat before;
  // Asked before fopen, which can open a directory for reading or wait on a pipe. A path where
  // nothing exists passes, since the creating modes may make the file.
  if (stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) return nullptr;
  return std::fopen(path.c_str(), mode);
}

void run_open(LibCall& c, Frame& f, Slot& out) {
  const Opener& o = kOpeners[c.parameter];
  rt::ObjectRef item = object_arg(c, f, 0, o.name);
  // Only OpenAsBinaryFile evaluates its argument, and without one it opens for reading.
  // CreateBinaryFile's file type is checked as a String but not evaluated.
  bool write = o.how == Open::open_binary && c.args.size() > 1 && c.args[1]->integer(f);
  FILE* file = open_file(rt::folder_item_path_on_disk(item), o.how, write);
  // Returning before a stream object is made leaves the result slot untouched, which gives Nil.
  if (!file) return;  // Nil
  rt::ObjectRef stream = rt::Runtime::current().new_instance(o.made);
  Stream& s = streams()[stream.get()];
  s.file = file;
  // Text input is never writable and a binary file opened by OpenAsBinaryFile only when asked; the
  // creating and appending modes always are.
  s.writable = o.how != Open::open_text && (o.how != Open::open_binary || write);
  put_object(out, std::move(stream));
}

// ---- binary numbers ----

enum class Number { whole, unsigned_whole, real, boolean, wide, unsigned_wide };

// One row serves both ReadX and WriteX. The number says which slot field and conversion are used,
// the bytes how many are moved in the file.
struct NumberForm {
  const char* name;  // after Read or Write
  Number number;
  unsigned char bytes;
};
const NumberForm kNumbers[] = {
    {"Byte", Number::whole, 1},           {"Int8", Number::whole, 1},
    {"UInt8", Number::unsigned_whole, 1}, {"Short", Number::whole, 2},
    {"Int16", Number::whole, 2},          {"UInt16", Number::unsigned_whole, 2},
    {"Long", Number::whole, 4},           {"Int32", Number::whole, 4},
    {"UInt32", Number::unsigned_wide, 4},  // above 2147483647: no Integer holds it
    {"Single", Number::real, 4},          {"Double", Number::real, 8},
    {"Boolean", Number::boolean, 1},      {"Int64", Number::wide, 8},
    {"UInt64", Number::unsigned_wide, 8},
};

// Bytes of a number between the stream's order and the machine's (little-endian).
void order(unsigned char* bytes, size_t n, const Stream& s) {
  // The machine's order is taken to be little-endian, so only a big-endian stream swaps. The bytes
  // 00 00 01 02 become 02 01 00 00, which is 258. A single byte has nothing to swap.
  if (s.little_endian) return;
  for (size_t i = 0; i < n / 2; ++i) std::swap(bytes[i], bytes[n - 1 - i]);
}

void run_read_number(LibCall& c, Frame& f, Slot& out) {
  const NumberForm& form = kNumbers[c.parameter];
  Stream& s = open_stream(c, f, ("Read" + std::string(form.name)).c_str());
  // Zeroed at the start, so bytes that fread does not deliver count as zeros. The swap comes
  // after: one byte 01 left for a big-endian Int16 is 01 00, read as 256.
  unsigned char bytes[8] = {};
  // Past the end the missing bytes read as zeros, as the host reads them.
  size_t got = std::fread(bytes, 1, form.bytes, s.file);
  (void)got;
  order(bytes, form.bytes, s);
  uint64_t raw = 0;
  std::memcpy(&raw, bytes, form.bytes);
  switch (form.number) {
    case Number::whole: {
      // Moves the number's top bit to bit 63 and back, which copies the sign downwards. For the
      // two bytes FF FE in a big-endian stream raw is FFFE, the shift is 48 and the result is -2.
      unsigned shift = 64 - 8 * form.bytes;
      out.i = static_cast<int32_t>(static_cast<int64_t>(raw << shift) >> shift);
      return;
    }
    case Number::unsigned_whole:
      out.i = static_cast<int32_t>(static_cast<uint32_t>(raw));
      return;
    case Number::real:
      if (form.bytes == 4) {
        float v;
        // The float is taken from its four bytes and then widened, because a Single travels in a
        // Double slot.
        std::memcpy(&v, bytes, 4);
        out.d = v;
      } else {
        std::memcpy(&out.d, bytes, 8);
      }
      return;
    case Number::boolean:
      out.i = raw != 0;
      return;
    case Number::wide:
    case Number::unsigned_wide:
      out.l = static_cast<int64_t>(raw);
      return;
  }
}

// Every write passes through here, so this is where a stream opened for reading is refused. A
// short count from fwrite raises, but the C library buffers, so some failures can show only at a
// later flush or close.
void write_bytes(Stream& s, const void* bytes, size_t n, const char* member) {
  need_writable(s, member);
  if (std::fwrite(bytes, 1, n, s.file) != n) io_error(std::string(member) + ": the write failed");
}

void run_write_number(LibCall& c, Frame& f, Slot&) {
  const NumberForm& form = kNumbers[c.parameter];
  std::string member = "Write" + std::string(form.name);
  Stream& s = open_stream(c, f, member.c_str());
  unsigned char bytes[8] = {};
  if (form.number == Number::real) {
    double v = c.args[1]->real(f);
    if (form.bytes == 4) {
      float single = static_cast<float>(v);
      std::memcpy(bytes, &single, 4);
    } else {
      std::memcpy(bytes, &v, 8);
    }
  } else if (form.number == Number::wide || form.number == Number::unsigned_wide) {
    int64_t v = c.args[1]->wide(f);
    std::memcpy(bytes, &v, form.bytes);  // the machine is little-endian: the low bytes
  } else {
    int32_t v = c.args[1]->integer(f);
    if (form.number == Number::boolean) v = v != 0;
    // Keeps only the low bytes, without a range check: 300 written as an Int8 is 2C, or 44.
    std::memcpy(bytes, &v, form.bytes);
  }
  order(bytes, form.bytes, s);
  write_bytes(s, bytes, form.bytes, member.c_str());
}

// ---- the other members ----

enum class Member {
  read,
  write,
  read_pstring,
  write_pstring,
  little_endian,
  position,
  length,
  eof,
  close,
  flush,
  read_line,
  read_all,
  read_characters,
  encoding,
  write_line,
  delimiter,
};

// Declared early because read_bytes needs it to limit its count.
long long file_length(Stream& s);

// Up to `count` bytes: no more than the file holds after the position, however many are asked.
std::string read_bytes(Stream& s, size_t count) {
  // Limiting the count first keeps a huge request from allocating a huge string: with 10 bytes in
  // the file and the position at 7, asking for 1000 allocates 3. A position past the end leaves
  // nothing to read.
  long long left = file_length(s) - static_cast<long long>(ftello(s.file));
  if (left < 0) left = 0;
  if (static_cast<long long>(count) > left) count = static_cast<size_t>(left);
  std::string bytes(count, '\0');
  // Cut to what was really read, in case the file gave less than its length promised.
  bytes.resize(std::fread(bytes.data(), 1, count, s.file));
  return bytes;
}

long long file_length(Stream& s) {
  // A stream over a string has no file descriptor that fstat could use, and the empty one reads
  // the null device, so the string's own size is the answer.
  if (s.bytes) return static_cast<long long>(s.bytes->size());
  struct stat st;
  // Bytes still in the C library's buffer are not in the size fstat reports, so they are written
  // out first.
  std::fflush(s.file);
  return fstat(fileno(s.file), &st) == 0 ? static_cast<long long>(st.st_size) : 0;
}

// Reads one byte ahead and puts it back, because C's own end flag is set only after a read has
// failed. The position is unchanged either way.
bool at_end(Stream& s) {
  int next = std::fgetc(s.file);
  if (next == EOF) return true;
  std::ungetc(next, s.file);
  return false;
}

// Up to `count` characters of the encoding: whole UTF-8 sequences, 16-bit or 32-bit units,
// or bytes.
std::string read_characters(Stream& s, int32_t count, uint32_t encoding) {
  std::string text;
  // A count of zero or less gives empty text, and the end of the file ends the loop early.
  for (int32_t i = 0; i < count; ++i) {
    int lead = std::fgetc(s.file);
    if (lead == EOF) break;
    text += static_cast<char>(lead);
    size_t more = 0;
    if (encoding == kEncodingUTF8)
      more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    else if (encoding == kEncodingUTF16 || encoding == kEncodingUTF16BE ||
             encoding == kEncodingUTF16LE)
      more = 1;
    else if (encoding == kEncodingUTF32 || encoding == kEncodingUTF32BE ||
             encoding == kEncodingUTF32LE)
      more = 3;
    // read_bytes stops at the end of the file, so a sequence cut off there comes back incomplete.
    text += read_bytes(s, more);
  }
  return text;
}

// A line without its ending: LF, CR or CR LF.
std::string read_line(Stream& s) {
  std::string line;
  for (int ch; (ch = std::fgetc(s.file)) != EOF;) {
    if (ch == '\n') break;
    if (ch == '\r') {
      int after = std::fgetc(s.file);
      // One byte past a CR is looked at so that CR LF counts as one ending. In "a", CR, "b" the b
      // is put back and begins the next line.
      if (after != '\n' && after != EOF) std::ungetc(after, s.file);
      break;
    }
    line += static_cast<char>(ch);
  }
  // At the end of the file this is empty text, the same as for a blank line; only EOF tells the
  // two apart.
  return line;
}

uint32_t encoding_arg(LibCall& c, Frame& f, size_t i, uint32_t otherwise) {
  // An encoding given in a call holds for that call alone and does not change the stream's
  // setting.
  return c.args.size() > i && c.args[i] ? static_cast<uint32_t>(c.args[i]->integer(f)) : otherwise;
}

// Text as the stream's encoding has it.
std::string in_stream_encoding(const Str& text, const Stream& s) {
  // Text of unknown encoding has nothing to be converted from, so its bytes are written as they
  // are.
  if (text.encoding() == kEncodingUnknown) return text.str();
  return convert_encoding(text.view(), text.encoding(), s.encoding);
}

void run_member(LibCall& c, Frame& f, Slot& out);
void store_member(LibCall& c, Frame& f, Slot& value);

// One row per member of a class. The counts and params exclude the stream itself, which is always
// args[0] at run time, so the first written argument is args[1].
struct StreamMember {
  const char* owner;
  const char* name;
  Member member;
  LibType result;
  LibType params[2];
  unsigned char least, most;
  bool assignable;
};
// Looked up by owner and name together, since the same name can mean different things: Read takes
// a count of bytes on a BinaryStream and of characters on a TextInputStream.
const StreamMember kMembers[] = {
    {kBinary,
     "Read",
     Member::read,
     LibType::string,
     {LibType::integer, LibType::integer},
     1,
     2,
     false},
    {kBinary, "Write", Member::write, LibType::none, {LibType::string}, 1, 1, false},
    {kBinary,
     "ReadPString",
     Member::read_pstring,
     LibType::string,
     {LibType::integer},
     0,
     1,
     false},
    {kBinary, "WritePString", Member::write_pstring, LibType::none, {LibType::string}, 1, 1, false},
    {kBinary, "LittleEndian", Member::little_endian, LibType::boolean, {}, 0, 0, true},
    {kBinary, "Position", Member::position, LibType::integer, {}, 0, 0, true},
    {kBinary, "Length", Member::length, LibType::integer, {}, 0, 0, true},
    {kBinary, "EOF", Member::eof, LibType::boolean, {}, 0, 0, false},
    {kBinary, "Close", Member::close, LibType::none, {}, 0, 0, false},
    {kBinary, "Flush", Member::flush, LibType::none, {}, 0, 0, false},
    {kTextIn, "ReadLine", Member::read_line, LibType::string, {LibType::integer}, 0, 1, false},
    {kTextIn, "ReadAll", Member::read_all, LibType::string, {LibType::integer}, 0, 1, false},
    {kTextIn,
     "Read",
     Member::read_characters,
     LibType::string,
     {LibType::integer, LibType::integer},
     1,
     2,
     false},
    {kTextIn, "EOF", Member::eof, LibType::boolean, {}, 0, 0, false},
    {kTextIn, "Encoding", Member::encoding, LibType::integer, {}, 0, 0, true},
    {kTextIn, "Close", Member::close, LibType::none, {}, 0, 0, false},
    {kTextOut, "Write", Member::write, LibType::none, {LibType::string}, 1, 1, false},
    {kTextOut, "WriteLine", Member::write_line, LibType::none, {LibType::string}, 0, 1, false},
    {kTextOut, "Delimiter", Member::delimiter, LibType::string, {}, 0, 0, true},
    {kTextOut, "Encoding", Member::encoding, LibType::integer, {}, 0, 0, true},
    {kTextOut, "Close", Member::close, LibType::none, {}, 0, 0, false},
    {kTextOut, "Flush", Member::flush, LibType::none, {}, 0, 0, false},
};

void run_member(LibCall& c, Frame& f, Slot& out) {
  const StreamMember& m = kMembers[c.parameter];
  Stream& s = open_stream(c, f, m.name);
  // Write is shared by two classes: a TextOutputStream converts the text to its encoding, a
  // BinaryStream writes the string's bytes unchanged.
  bool text_out = same_name(m.owner, kTextOut);
  switch (m.member) {
    case Member::read: {
      int32_t count = c.args[1]->integer(f);
      if (count < 0) raise_out_of_bounds("Read of " + std::to_string(count) + " bytes");
      put_text(out, read_bytes(s, static_cast<size_t>(count)),
               encoding_arg(c, f, 2, kEncodingUnknown));
      return;
    }
    case Member::write: {
      Str text = c.args[1]->string(f);
      std::string bytes = text_out ? in_stream_encoding(text, s) : text.str();
      write_bytes(s, bytes.data(), bytes.size(), m.name);
      return;
    }
    case Member::write_line: {
      // Without an argument only the delimiter is written, which makes an empty line.
      std::string bytes = c.args.size() > 1 ? in_stream_encoding(c.args[1]->string(f), s) : "";
      bytes += s.delimiter;
      write_bytes(s, bytes.data(), bytes.size(), m.name);
      return;
    }
    case Member::read_pstring: {
      unsigned char length = 0;
      // At the end of the file there is no length byte, and the result slot is left as it was. A
      // length larger than what remains gives the bytes there are.
      if (std::fread(&length, 1, 1, s.file) != 1) return;
      put_text(out, read_bytes(s, length), encoding_arg(c, f, 1, kEncodingUnknown));
      return;
    }
    case Member::write_pstring: {
      Str text = c.args[1]->string(f);
      // Checked before anything is written, so a refused string leaves the file as it was. The
      // length must fit one byte: 300 would be stored as 44 and a reader would stop there.
      if (text.size() > 255)
        raise_out_of_bounds("WritePString of " + std::to_string(text.size()) +
                            " bytes (at most 255)");
      unsigned char length = static_cast<unsigned char>(text.size());
      write_bytes(s, &length, 1, m.name);
      write_bytes(s, text.view().data(), text.size(), m.name);
      return;
    }
    case Member::little_endian:
      out.i = s.little_endian;
      return;
    case Member::position:
      out.i = static_cast<int32_t>(ftello(s.file));
      return;
    case Member::length:
      out.i = static_cast<int32_t>(file_length(s));
      return;
    case Member::eof:
      out.i = at_end(s);
      return;
    case Member::close:
      std::fclose(s.file);
      // The null makes later members, a second Close included, raise IOException, and keeps the
      // finalizer from closing the file again. The table entry stays until the object goes.
      s.file = nullptr;
      return;
    case Member::flush:
      std::fflush(s.file);
      return;
    case Member::read_line:
    case Member::read_all: {
      std::string text;
      if (m.member == Member::read_line)
        text = read_line(s);
      else
        for (std::string more; !(more = read_bytes(s, 65536)).empty();) text += more;
      put_text(out, text, encoding_arg(c, f, 1, s.encoding));
      return;
    }
    case Member::read_characters: {
      int32_t count = c.args[1]->integer(f);
      // The encoding decides how many bytes each character takes as well as how the result is
      // labelled.
      uint32_t encoding = encoding_arg(c, f, 2, s.encoding);
      put_text(out, read_characters(s, count, encoding), encoding);
      return;
    }
    case Member::encoding:
      out.i = static_cast<int32_t>(s.encoding);
      return;
    case Member::delimiter:
      put_text(out, s.delimiter);
      return;
  }
}

void store_member(LibCall& c, Frame& f, Slot& value) {
  const StreamMember& m = kMembers[c.parameter];
  // Takes the string over from the slot before open_stream can raise, and clears the slot so that
  // the reference has one owner.
  Str text = m.result == LibType::string ? Str::adopt(value.p) : Str();
  if (m.result == LibType::string) value.p = nullptr;
  Stream& s = open_stream(c, f, m.name);
  switch (m.member) {
    case Member::little_endian:
      s.little_endian = value.i != 0;
      return;
    case Member::position: {
      // Beyond the end the stream stops at the end; writing there makes the file longer.
      long long at = value.i < 0 ? 0 : value.i;
      long long length = file_length(s);
      // With a length of 10, Position = 25 leaves a read-only stream at 10 and a writable one at
      // 25. Negative positions have already become 0.
      fseeko(s.file, static_cast<off_t>(at > length && !s.writable ? length : at), SEEK_SET);
      return;
    }
    case Member::length: {
      need_writable(s, m.name);
      if (value.i < 0) raise_out_of_bounds("a Length of " + std::to_string(value.i));
      // Buffered bytes go out first; written after the resize, they could make the file longer
      // again.
      std::fflush(s.file);
      if (ftruncate(fileno(s.file), value.i) != 0) io_error("Length: the file cannot be resized");
      // After a cut the position may lie past the new end, and the next write there would leave a
      // gap, so it moves back to the end.
      if (ftello(s.file) > value.i) fseeko(s.file, value.i, SEEK_SET);
      return;
    }
    case Member::encoding:
      s.encoding = static_cast<uint32_t>(value.i);
      return;
    case Member::delimiter:
      s.delimiter = text.str();
      return;
    default:
      return;
  }
}

// Builds the call for members, numbers and openers alike: it checks the argument count, takes
// `self` as args[0] and converts the others. Argument types come from params, unless `every` gives
// one type for them all. With `most` at 0 params is not read and may be null.
ExprPtr member_call(Checker& checker, Location at, ExprPtr& self, const char* owner,
                    const char* name, unsigned char least, unsigned char most,
                    const LibType* params, const Type* result, LibCall::Run run, int parameter,
                    const std::vector<const ast::Expr*>* args, const Type* every = nullptr) {
  size_t given = args ? args->size() : 0;
  if (given < least || given > most) {
    checker.error(at, std::string(owner) + "." + name + " takes " +
                          (least == most ? std::to_string(most)
                                         : std::to_string(least) + " to " + std::to_string(most)) +
                          (most == 1 ? " argument" : " arguments"));
    // Up to here `self` has not been moved; past the move below, a failed argument takes it away
    // with the discarded call.
    return checker.error_node(at);
  }
  auto call = std::make_unique<LibCall>(result, at, run);
  call->parameter = parameter;
  call->args.push_back(std::move(self));
  for (size_t i = 0; i < given; ++i) {
    const ast::Expr* a = (*args)[i];
    if (!a) {
      checker.error(at, std::string(owner) + "." + name + "'s arguments may not be left out");
      return checker.error_node(at);
    }
    call->args.push_back(checker.expr_as(*a, every ? every : lib_type(checker, params[i]),
                                         "argument " + std::to_string(i + 1) + " of " + name));
    if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  }
  return call;
}

// New BinaryStream(text): reads the string's bytes.
void run_new_binary_stream(LibCall& c, Frame& f, Slot& out) {
  Str text = c.args[0]->string(f);
  rt::ObjectRef stream = rt::Runtime::current().new_instance(kBinary);
  Stream& s = streams()[stream.get()];
  // The stream reads a copy of its own, so it does not depend on how long the argument's text
  // lives.
  s.bytes = std::make_unique<std::string>(text.str());
  // fmemopen takes no empty buffer (given none, glibc writes a byte past the zero bytes it
  // allocates): an empty string reads nothing from the null device instead.
  s.file = s.bytes->empty() ? std::fopen("/dev/null", "rb")
                            : fmemopen(s.bytes->data(), s.bytes->size(), "rb");
  if (!s.file) raise_error("RuntimeException", "no memory for the stream");
  put_object(out, std::move(stream));
}

}  // namespace

ExprPtr new_binary_stream(Checker& checker, Location at, const ClassInfo* cls,
                          const std::vector<const ast::Expr*>& args) {
  if (!same_name(cls->name, kBinary)) return nullptr;
  if (args.size() != 1 || !args[0]) {
    checker.error(at, "New BinaryStream takes the string to read");
    return checker.error_node(at);
  }
  auto call = std::make_unique<LibCall>(checker.types().object(cls), at, run_new_binary_stream);
  call->args.push_back(checker.expr_as(*args[0], checker.types().string(), "the string to read"));
  if (call->args.back()->type->kind == Kind::error) return checker.error_node(at);
  return call;
}

void define_stream_classes(rt::Runtime& runtime) {
  for (const char* name : {kBinary, kTextIn, kTextOut})
    if (!runtime.find_class(name))
      runtime.define_class(name).set_finalizer([](rt::Object* o) {
        auto found = streams().find(o);
        if (found == streams().end()) return;
        // Closed before the entry is erased, because erasing frees the string that an fmemopen
        // file still points to.
        if (found->second.file) std::fclose(found->second.file);
        streams().erase(found);
      });
}

bool is_stream_class(const std::string& name) {
  for (const char* own : {kBinary, kTextIn, kTextOut})
    if (same_name(own, name)) return true;
  return false;
}

bool stream_has_member(const std::string& owner, const std::string& name) {
  for (const StreamMember& m : kMembers)
    if (same_name(m.owner, owner) && same_name(m.name, name)) return true;
  // The number members are not in kMembers: their names are put together from Read or Write and a
  // row of kNumbers, and belong to BinaryStream alone. No such name is shorter than five letters.
  if (!same_name(owner, kBinary) || name.size() < 5) return false;
  for (const NumberForm& n : kNumbers)
    if (same_name(name.substr(0, 4), "read")
            ? same_name(name.substr(4), n.name)
            : same_name(name.substr(0, 5), "write") && same_name(name.substr(5), n.name))
      return true;
  return false;
}

bool stream_member_assignable(const std::string& owner, const std::string& name) {
  for (const StreamMember& m : kMembers)
    if (same_name(m.owner, owner) && same_name(m.name, name)) return m.assignable;
  // ReadX and WriteX names end here too, so they cannot be assigned to.
  return false;
}

void add_stream_member_names(std::vector<std::string>& names) {
  for (const StreamMember& m : kMembers) names.push_back(std::string(m.owner) + "." + m.name);
  for (const NumberForm& n : kNumbers) {
    names.push_back(std::string(kBinary) + ".Read" + n.name);
    names.push_back(std::string(kBinary) + ".Write" + n.name);
  }
  // The openers are listed here under FolderItem, the class they are called on, because their
  // table is here.
  for (const Opener& o : kOpeners) names.push_back(std::string("FolderItem.") + o.name);
}

ExprPtr stream_member(Checker& checker, Location at, ExprPtr& self, const std::string& owner,
                      const std::string& name, const std::vector<const ast::Expr*>* args) {
  for (const StreamMember& m : kMembers)
    if (same_name(m.owner, owner) && same_name(m.name, name)) {
      ExprPtr call = member_call(checker, at, self, m.owner, m.name, m.least, m.most, m.params,
                                 lib_type(checker, m.result), run_member,
                                 static_cast<int>(&m - kMembers), args);
      // Only a call that was built is a LibCall; an error node must not be cast, so its kind is
      // tested first.
      if (m.assignable && call->type->kind != Kind::error)
        static_cast<LibCall&>(*call).store = store_member;
      return call;
    }
  if (!same_name(owner, kBinary)) return nullptr;
  for (const NumberForm& n : kNumbers) {
    int parameter = static_cast<int>(&n - kNumbers);
    LibType type = n.number == Number::real      ? LibType::double_
                   : n.number == Number::boolean ? LibType::boolean
                                                 : LibType::integer;
    // These need the 64-bit slot, so the value has a sized type. UInt32 is among them: 4294967295
    // does not fit an Integer.
    bool wide = n.number == Number::wide || n.number == Number::unsigned_wide;
    const Type* value_type =
        wide ? checker.types().sized(8 * n.bytes, n.number == Number::unsigned_wide)
             : lib_type(checker, type);
    // A name has to be longer than its prefix, so a plain Read or Write never matches a number;
    // both were found in kMembers above.
    if (name.size() > 4 && same_name(name.substr(0, 4), "read") &&
        same_name(name.substr(4), n.name))
      return member_call(checker, at, self, kBinary, name.c_str(), 0, 0, nullptr, value_type,
                         run_read_number, parameter, args);
    if (name.size() > 5 && same_name(name.substr(0, 5), "write") &&
        same_name(name.substr(5), n.name)) {
      const LibType params[1] = {type};
      // value_type is passed as the type of every argument, so a WriteUInt32 argument is checked
      // as an unsigned 32-bit number and not as the Integer in params.
      return member_call(checker, at, self, kBinary, name.c_str(), 1, 1, params,
                         checker.types().none(), run_write_number, parameter, args, value_type);
    }
  }
  return nullptr;
}

bool stream_opener_has_member(const std::string& name) {
  for (const Opener& o : kOpeners)
    if (same_name(o.name, name)) return true;
  return false;
}

ExprPtr stream_opener(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                      const std::vector<const ast::Expr*>* args) {
  for (const Opener& o : kOpeners) {
    if (!same_name(o.name, name)) continue;
    // CreateBinaryFile's file type and OpenAsBinaryFile's "for writing".
    const LibType params[1] = {o.how == Open::create_binary ? LibType::string : LibType::boolean};
    // The result has the type of the stream class in the row, so the members that follow are
    // looked up on that class.
    return member_call(checker, at, self, "FolderItem", o.name, o.least, o.most, params,
                       checker.object_type(o.made), run_open, static_cast<int>(&o - kOpeners),
                       args);
  }
  return nullptr;
}

}  // namespace qvr::lang
