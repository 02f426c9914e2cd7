/*
 * Reads the tables of 32-bit words that plug-ins hand over and turns them into classes,
 * extensions, global methods and their members. Each add function first makes a registration, so
 * even a refused record leaves a trace, and note collects what was wrong with it. copy_record
 * takes down the record's texts and numbers with bounded counts; add_methods and add_members then
 * work from that copy and go back to the words for addresses. Data also flows the other way: the
 * class's data offset and the event numbers are written into the plug-in's record.
 */
#include "registry.h"

#include "arguments.h"
#include "class_table.h"

namespace qvr::runtime {

namespace {

// Word places in a class record (25 words), a property entry (10), a method entry (4), an
// event entry (2) and a constant entry (3).
namespace class_word {
// The names give positions in words, not bytes; places without a name are not read.
enum {
  version = 0,
  name,
  super_name,
  data_size,
  host_word,
  constructor,
  destructor,
  properties,
  property_count,
  methods,
  method_count,
  events,
  event_count,
  // Set by hand because words 13 to 17 have no name here; constant_count then follows as 19 and
  // flags as 20.
  constants = 18,
  constant_count,
  flags,
  size = 25
};
}
namespace property_word {
// The seven named words take places 0 to 6, but entries lie 10 words apart, so size must stay 10
// for the step to the next entry.
enum { group = 0, name, type, flags, getter, setter, parameter, size = 10 };
}
namespace method_word {
enum { function = 0, setter, declaration, flags, size = 4 };
}
namespace event_word {
enum { declaration = 0, host_word, size = 2 };
}
namespace constant_word {
enum { declaration = 0, size = 3 };
}

// This value in a getter or setter word is no address: it says that the property is a plain field
// at the offset given by its parameter word.
constexpr uint32_t kStandardAccessor = 0xFFFFFFFFu;

const char* text_at(uint32_t word) {
  return reinterpret_cast<const char*>(static_cast<uintptr_t>(word));
}
std::string text_of(uint32_t word) {
  // A zero word stands for no text and reads as empty; any other word must be the address of a
  // zero-terminated string.
  return word ? text_at(word) : "";
}
void* address_of(uint32_t word) {
  return reinterpret_cast<void*>(static_cast<uintptr_t>(word));
}
uint32_t* table_at(uint32_t word) {
  return reinterpret_cast<uint32_t*>(static_cast<uintptr_t>(word));
}

// Tables longer than this are taken as a damaged record rather than read.
constexpr uint32_t kMostEntries = 4096;

void note(Registration& registration, const std::string& problem) {
  // Problems add up, parted by semicolons, so one bad member does not hide the report of another.
  if (!registration.problem.empty()) registration.problem += "; ";
  registration.problem += problem;
}

AccessorKind accessor_kind(uint32_t word) {
  if (word == 0) return AccessorKind::None;
  return word == kStandardAccessor ? AccessorKind::Standard : AccessorKind::Function;
}

TypeRef type_named(const std::string& name) {
  std::string trimmed = name;
  bool array = false;
  // "Double()" becomes an array of Double. A bare "()" has no element name and is left as it is.
  if (trimmed.size() > 2 && trimmed.compare(trimmed.size() - 2, 2, "()") == 0)
    trimmed.resize(trimmed.size() - 2), array = true;
  // A name that is no scalar is taken as a class name without looking it up, so a property may
  // name a class that is not registered yet.
  TypeRef type = TypeRef::scalar_named(trimmed) ? TypeRef::scalar(*TypeRef::scalar_named(trimmed))
                                                : TypeRef::object(trimmed);
  type.is_array = array;
  return type;
}

// Copies what the record says, for the registration log.
ClassRecordCopy copy_record(const uint32_t* w, Registration& registration) {
  ClassRecordCopy copy;
  copy.version = w[class_word::version];
  copy.name = text_of(w[class_word::name]);
  copy.super_name = text_of(w[class_word::super_name]);
  copy.size = w[class_word::data_size];
  copy.has_destructor = w[class_word::destructor] != 0;
  copy.flags = w[class_word::flags];
  auto count = [&](int word, const char* what) {
    // A count above 4096 is noted and read as 0, which drops that table alone; the rest of the
    // record is still used.
    uint32_t n = w[word];
    if (n > kMostEntries) {
      note(registration,
           std::string("the ") + what + " count " + std::to_string(n) + " is not believable");
      return 0u;
    }
    return n;
  };
  uint32_t n = count(class_word::property_count, "property");
  // The table's address is tested as well, so a count with a zero address yields no entries. The
  // other tables are read the same way.
  for (uint32_t i = 0; i < n && w[class_word::properties]; ++i) {
    const uint32_t* p = table_at(w[class_word::properties]) + i * property_word::size;
    // Every entry is copied, even a faulty one, so index i in the copy and index i in the
    // plug-in's table stay the same entry; add_members relies on this.
    copy.properties.push_back(
        PropertyRecord{text_of(p[property_word::name]), text_of(p[property_word::type]),
                       p[property_word::flags], accessor_kind(p[property_word::getter]),
                       accessor_kind(p[property_word::setter]), p[property_word::parameter]});
  }
  n = count(class_word::method_count, "method");
  for (uint32_t i = 0; i < n && w[class_word::methods]; ++i) {
    const uint32_t* m = table_at(w[class_word::methods]) + i * method_word::size;
    copy.methods.push_back(MethodRecord{text_of(m[method_word::declaration]), m[method_word::flags],
                                        m[method_word::setter] != 0});
  }
  n = count(class_word::event_count, "event");
  for (uint32_t i = 0; i < n && w[class_word::events]; ++i) {
    const uint32_t* e = table_at(w[class_word::events]) + i * event_word::size;
    // The host word is 0 until add_members has numbered the event.
    copy.events.push_back(EventRecord{text_of(e[event_word::declaration]), 0});
  }
  n = count(class_word::constant_count, "constant");
  for (uint32_t i = 0; i < n && w[class_word::constants]; ++i) {
    const uint32_t* k = table_at(w[class_word::constants]) + i * constant_word::size;
    copy.constants.push_back(ConstantRecord{text_of(k[constant_word::declaration])});
  }
  return copy;
}

}  // namespace

void Registry::add_methods(Class& cls, const uint32_t* w, uint32_t count, bool extension,
                           Registration& registration) {
  // count is the size of the copied list, not the word in the record, so the limit of copy_record
  // holds here too.
  for (uint32_t i = 0; i < count && w[class_word::methods]; ++i) {
    const uint32_t* entry = table_at(w[class_word::methods]) + i * method_word::size;
    Method method;
    try {
      method.declaration = parse_declaration(text_of(entry[method_word::declaration]));
    } catch (const DeclarationError& e) {
      note(registration, e.what());
      // A declaration that cannot be parsed costs only this method; those after it are still
      // added.
      continue;
    }
    method.function = address_of(entry[method_word::function]);
    method.setter = address_of(entry[method_word::setter]);
    method.flags = entry[method_word::flags];
    method.from_extension = extension;
    method.plugin = plugins_.loading();
    // Noted, but the method is still added to the class; add_global, by contrast, leaves such a
    // method out.
    if (!method.function)
      note(registration, "the method " + method.declaration.text + " has no function");
    ClassTable::add_method(cls, std::move(method));
  }
}

void Registry::add_members(Class& cls, uint32_t* w, ClassRecordCopy& copy,
                           Registration& registration) {
  for (size_t i = 0; i < copy.properties.size(); ++i) {
    const uint32_t* entry = table_at(w[class_word::properties]) + i * property_word::size;
    const PropertyRecord& record = copy.properties[i];
    Property p;
    p.name = record.name;
    p.type_text = record.type;
    p.type = type_named(record.type);
    p.flags = record.flags;
    p.getter_kind = record.getter;
    p.setter_kind = record.setter;
    // The address is taken only for a function accessor, since the word of a standard one is a
    // marker and not an address.
    if (record.getter == AccessorKind::Function)
      p.getter = address_of(entry[property_word::getter]);
    if (record.setter == AccessorKind::Function)
      p.setter = address_of(entry[property_word::setter]);
    p.parameter = record.parameter;
    bool standard =
        record.getter == AccessorKind::Standard || record.setter == AccessorKind::Standard;
    uint32_t bytes = !p.type.is_array && p.type.kind == TypeKind::Double ? 8 : 4;
    // Tests the range without wrapping, as the access itself does later. With 12 bytes of data a
    // Double at 8 is noted. The property is added all the same, and reading or writing it is then
    // refused.
    if (standard && (p.parameter > cls.data_size() || bytes > cls.data_size() - p.parameter))
      note(registration, "the property " + p.name + " lies outside the class's " +
                             std::to_string(cls.data_size()) + " bytes of instance data");
    ClassTable::add_property(cls, std::move(p));
  }
  add_methods(cls, w, static_cast<uint32_t>(copy.methods.size()), false, registration);
  for (size_t i = 0; i < copy.events.size(); ++i) {
    uint32_t* entry = table_at(w[class_word::events]) + i * event_word::size;
    Event event;
    try {
      event.declaration = parse_declaration(copy.events[i].declaration);
    } catch (const DeclarationError& e) {
      note(registration, e.what());
      continue;
    }
    Event& added = ClassTable::add_event(cls, std::move(event));
    // The event is numbered after it is in the class, on the stored Event, because its host word
    // is what goes to the plug-in.
    events_.number(added);
    // Written into the plug-in's own table, which is why w is not const here; the copy gets the
    // same number for the log.
    entry[event_word::host_word] = added.host_word;
    copy.events[i].host_word = added.host_word;
  }
  for (const ConstantRecord& record : copy.constants) {
    // Splits at the first equals sign, so the value may contain others: "Sep==" gives the name Sep
    // and the value "=".
    size_t equals = record.declaration.find('=');
    if (equals == std::string::npos || equals == 0) {
      note(registration, "the constant \"" + record.declaration + "\" is not name=value");
      continue;
    }
    Constant constant;
    constant.declaration = record.declaration;
    constant.name = record.declaration.substr(0, equals);
    while (!constant.name.empty() && constant.name.back() == ' ') constant.name.pop_back();
    // Blanks before the equals sign were cut from the name, but those after it go along: "Max = 5"
    // gives Max and the text " 5".
    constant.value =
        constant_value(strings_, std::string_view(record.declaration).substr(equals + 1));
    ClassTable::add_constant(cls, std::move(constant));
  }
}

void Registry::add_version(int version) {
  plugins_.add_registration(RegistrationKind::Version).version = version;
}

void Registry::add_class(uint32_t* w) {
  Registration& registration = plugins_.add_registration(RegistrationKind::Class);
  if (!w) return note(registration, "no class record");
  // From here on copy refers to the stored record, so host words filled in later show up in the
  // log. The reference holds as long as no other registration is added.
  registration.record = copy_record(w, registration);
  ClassRecordCopy& copy = registration.record;
  if (copy.name.empty()) return note(registration, "the class has no name");
  // The first class of a name wins; a second is noted and changes nothing, and its record gets no
  // host word.
  if (classes_.find(copy.name))
    return note(registration, "a class " + copy.name + " exists already");
  const Class* super = nullptr;
  if (!copy.super_name.empty()) {
    // The superclass must be registered before its subclass, since it is looked up once, here. An
    // unknown one does not stop the registration.
    super = classes_.find(copy.super_name);
    if (!super)
      note(registration,
           "the superclass " + copy.super_name + " is not known; registered without one");
  }
  Class& cls = classes_.add(copy.name, ClassKind::Plugin, super, plugins_.loading());
  // The layout is set before the members are added, because the range check on standard properties
  // needs the size of the instance data.
  ClassTable::set_layout(cls, copy.size, address_of(w[class_word::destructor]), copy.flags);
  // Tells the plug-in where its instance data starts within an object.
  w[class_word::host_word] = cls.data_offset();
  copy.host_word = cls.data_offset();
  add_members(cls, w, copy, registration);
}

void Registry::add_extension(uint32_t* w) {
  Registration& registration = plugins_.add_registration(RegistrationKind::Extension);
  if (!w) return note(registration, "no class record");
  registration.record = copy_record(w, registration);
  ClassRecordCopy& copy = registration.record;
  // Any class already in the table can be extended, so an extension has to come after the class it
  // names.
  Class* cls = classes_.find(copy.name);
  if (!cls) return note(registration, "the extended class " + copy.name + " is not known");
  if (!copy.properties.empty() || !copy.events.empty() || !copy.constants.empty())
    note(registration, "a class extension adds methods only; its other tables are ignored");
  // The flag marks these methods as coming from an extension, not from the class itself.
  add_methods(*cls, w, static_cast<uint32_t>(copy.methods.size()), true, registration);
}

void Registry::add_global(uint32_t* entry) {
  Registration& registration = plugins_.add_registration(RegistrationKind::Global);
  if (!entry) return note(registration, "no method entry");
  // Copied before parsing, so the log shows the declaration even when it is refused. The entry has
  // the same four words as a class's method entry.
  registration.method = MethodRecord{text_of(entry[method_word::declaration]),
                                     entry[method_word::flags], entry[method_word::setter] != 0};
  Method method;
  try {
    method.declaration = parse_declaration(registration.method.declaration);
  } catch (const DeclarationError& e) {
    return note(registration, e.what());
  }
  method.function = address_of(entry[method_word::function]);
  method.setter = address_of(entry[method_word::setter]);
  method.flags = registration.method.flags;
  method.plugin = plugins_.loading();
  // A global method without a function is refused outright and never reaches the class table.
  if (!method.function)
    return note(registration, "the global method " + method.declaration.text + " has no function");
  classes_.add_global(std::move(method));
}

}  // namespace qvr::runtime
