// The library's Date: a moment kept as TotalSeconds, the seconds since 1904-01-01 00:00:00 on
// the local clock, as the Mac counts them; its fields (Year, Month... Second) are read from it
// and, when assigned, make a new moment, overflowing into the next field as the host does
// (Day = 32 of January is the 1st of February).
#include <cmath>
#include <cstdio>
#include <ctime>

#include "library_functions.h"
#include "machine.h"
#include "names.h"

namespace qvr::lang {

namespace {

using Days = long long;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
Days days_from_civil(long long y, int m, int d) {
  // Years are counted from March here, so January and February belong to the year before and a
  // leap day comes last in its year. For 1904-01-01, y becomes 1903.
  y -= m <= 2;
  // The division must round down for years before 0, where C++ rounds towards zero: y = -1 gives
  // (-1 - 399) / 400 = -1, which leaves yoe = 399 and not a negative year.
  long long era = (y >= 0 ? y : y - 399) / 400;
  long long yoe = y - era * 400;
  // Day of the year that starts on 1 March, from 0. The fraction 153/5 yields the uneven month
  // lengths: April (1) has 155 / 5 = 31 days before it, May (2) has 308 / 5 = 61. The day is
  // simply added, so it need not lie within the month.
  long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 years hold 146097 days, and 719468 is the number of days from 1 March of year 0 to
  // 1970-01-01. For 1904-01-01: 4 * 146097 + 110973 - 719468 = -24107.
  return era * 146097 + doe - 719468;
}

// A moment broken down by fields_of, which keeps month in 1..12 and day_of_week in 1..7; formatted
// indexes its name tables with both and doesn't check them again.
struct Fields {
  long long year;
  int month, day, hour, minute, second;
  int day_of_week;  // 1 for Sunday
  int day_of_year;  // 1 for the 1st of January
};

const Days kEpoch = days_from_civil(1904, 1, 1);

// Moments are kept within about a million years either side, where the calendar's arithmetic
// stays exact; NaN reads as the epoch.
constexpr double kFarthest = 3.2e13;

// Splits the moment into whole days and the seconds within the day, then turns the day number into
// a date by running days_from_civil backwards.
Fields fields_of(double total) {
  // NaN is the one value that differs from itself. It has to go before the clamp, because fmin and
  // fmax pass over a NaN and would return the limit instead.
  if (!(total == total)) total = 0;
  total = std::fmax(-kFarthest, std::fmin(kFarthest, total));
  // A fraction of a second goes to the earlier second, before the epoch too: -0.5 becomes -1,
  // which is 23:59:59 on 1903-12-31.
  long long seconds = static_cast<long long>(std::floor(total));
  // Rounds down for negative seconds, so that in_day stays within 0..86399: -1 gives day -1 and
  // in_day = 86399.
  long long days = seconds >= 0 ? seconds / 86400 : -((-seconds + 86399) / 86400);
  long long in_day = seconds - days * 86400;
  long long z = days + kEpoch + 719468;
  long long era = (z >= 0 ? z : z - 146096) / 146097;
  long long doe = z - era * 146097;
  // Takes the leap days out before dividing by 365, with the century rules undone by the middle
  // terms. The last day of the 400 years, 146096, becomes 145999 and so year 399 rather than 400.
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month counted from March as 0. For 1 January doy is 306, so mp = 1532 / 153 = 10, then day =
  // 306 - 306 + 1 = 1 and month = 10 - 9 = 1.
  long long mp = (5 * doy + 2) / 153;
  Fields f{};
  f.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  f.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February go back to the calendar year they open, undoing the shift made in
  // days_from_civil.
  f.year = yoe + era * 400 + (f.month <= 2);
  f.hour = static_cast<int>(in_day / 3600);
  f.minute = static_cast<int>(in_day / 60 % 60);
  f.second = static_cast<int>(in_day % 60);
  long long unix_days = days + kEpoch;  // 1970-01-01 was a Thursday
  // The remainder can be as low as -6, so 11 (7 + 4) is added to keep it positive. Day 0 gives 11
  // % 7 + 1 = 5, Thursday; 1904-01-01 is day -24107, remainder -6, and gives 6, Friday.
  f.day_of_week = static_cast<int>(((unix_days % 7) + 11) % 7) + 1;
  f.day_of_year = static_cast<int>(days + kEpoch - days_from_civil(f.year, 1, 1) + 1);
  return f;
}

// The moment of the fields; a month past 12 or a day past the month's end carries over.
double total_of(long long year, long long month, long long day, long long hour, long long minute,
                long long second) {
  // Months are carried into the year first, rounding down, because days_from_civil needs a month
  // of 1..12. Month 14 of 2004 gives m0 = 13, so February 2005; month 0 gives m0 = -1, so December
  // of the year before.
  long long m0 = month - 1;
  year += m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12);
  m0 -= (m0 >= 0 ? m0 / 12 : -((-m0 + 11) / 12)) * 12;
  // The day is added to the first of the month as a plain count, which is what makes it carry: day
  // 0 is the last day of the month before, and day 31 of February 2004 is the 2nd of March.
  Days days = days_from_civil(year, static_cast<int>(m0 + 1), 1) + (day - 1) - kEpoch;
  // Hours, minutes and seconds are summed without limits, so hour 25 adds 90000 seconds, a day and
  // an hour, and negative values go back in time.
  return static_cast<double>(days * 86400 + hour * 3600 + minute * 60 + second);
}

// The Date object holds nothing else that the members here read, so a program that assigns
// TotalSeconds directly changes what the other members give at the next read.
double total_seconds(const rt::ObjectRef& date) {
  return rt::Runtime::current().get_property(date, "TotalSeconds").as_double();
}
void set_total_seconds(const rt::ObjectRef& date, double total) {
  rt::Runtime::current().set_property(date, "TotalSeconds", rt::Value::number(total));
}

// The order matters. The first six values index the parts in store_date_member and the first eight
// index the numbers in run_date_member, so a new field belongs after day_of_year unless both
// arrays change with it.
enum class Field {
  year,
  month,
  day,
  hour,
  minute,
  second,
  day_of_week,
  day_of_year,
  sql_date,
  sql_date_time,
  short_date,
  long_date,
  abbreviated_date,
  short_time,
  long_time,
  gmt_offset
};

// The type does more than describe the result: a string member is read through formatted and
// assigned through parse_sql, while an integer one goes through the arrays indexed by Field.
struct DateMember {
  const char* name;
  Field field;
  LibType type;
  bool assignable;
};
// A call refers to its member by its place in this table, worked out in date_member, so rows can
// be reordered freely, unlike the values of Field.
const DateMember date_members[] = {
    {"Year", Field::year, LibType::integer, true},
    {"Month", Field::month, LibType::integer, true},
    {"Day", Field::day, LibType::integer, true},
    {"Hour", Field::hour, LibType::integer, true},
    {"Minute", Field::minute, LibType::integer, true},
    {"Second", Field::second, LibType::integer, true},
    {"DayOfWeek", Field::day_of_week, LibType::integer, false},
    {"DayOfYear", Field::day_of_year, LibType::integer, false},
    {"SQLDate", Field::sql_date, LibType::string, true},
    {"SQLDateTime", Field::sql_date_time, LibType::string, true},
    {"ShortDate", Field::short_date, LibType::string, false},
    {"LongDate", Field::long_date, LibType::string, false},
    {"AbbreviatedDate", Field::abbreviated_date, LibType::string, false},
    {"ShortTime", Field::short_time, LibType::string, false},
    {"LongTime", Field::long_time, LibType::string, false},
    {"GMTOffset", Field::gmt_offset, LibType::double_, false},
};

// The texts of a US-English Mac: "1/2/04", "Friday, January 2, 2004", "Fri, Jan 2, 2004",
// "3:04 PM", "3:04:05 PM".
const char* const kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

std::string formatted(const Fields& d, Field field) {
  char text[96];
  const char* day = kDayNames[d.day_of_week - 1];
  const char* month = kMonthNames[d.month - 1];
  // Midnight and noon both show as 12, and the half tells them apart: hour 0 is 12 AM, hour 12 is
  // 12 PM, hour 15 is 3 PM.
  int hour12 = d.hour % 12 == 0 ? 12 : d.hour % 12;
  const char* half = d.hour < 12 ? "AM" : "PM";
  switch (field) {
    case Field::sql_date:
      std::snprintf(text, sizeof text, "%04lld-%02d-%02d", d.year, d.month, d.day);
      break;
    case Field::sql_date_time:
      std::snprintf(text, sizeof text, "%04lld-%02d-%02d %02d:%02d:%02d", d.year, d.month, d.day,
                    d.hour, d.minute, d.second);
      break;
    case Field::short_date: {
      // The remainder of a negative year is negative, so its sign is dropped to leave two digits:
      // 2004 gives "04".
      long long yy = d.year % 100;
      std::snprintf(text, sizeof text, "%d/%d/%02lld", d.month, d.day, yy < 0 ? -yy : yy);
      break;
    }
    case Field::long_date:
      std::snprintf(text, sizeof text, "%s, %s %d, %lld", day, month, d.day, d.year);
      break;
    case Field::abbreviated_date:
      // The precision cuts both names to their first three letters, "Friday" to "Fri".
      std::snprintf(text, sizeof text, "%.3s, %.3s %d, %lld", day, month, d.day, d.year);
      break;
    case Field::short_time:
      std::snprintf(text, sizeof text, "%d:%02d %s", hour12, d.minute, half);
      break;
    default:  // the long time
      std::snprintf(text, sizeof text, "%d:%02d:%02d %s", hour12, d.minute, d.second, half);
      break;
  }
  return text;
}

// The hours the local time zone is ahead of GMT at a moment of the local clock; where the
// system cannot place the moment, the offset it has now.
double gmt_offset(const Fields& d) {
  std::tm local{};
  // tm_year is an int, and years this far out are not offered to mktime at all; they take the
  // present offset below.
  bool placeable = d.year > -100000 && d.year < 100000;
  if (placeable) {
    local.tm_year = static_cast<int>(d.year - 1900);
    local.tm_mon = d.month - 1;
    local.tm_mday = d.day;
    local.tm_hour = d.hour;
    local.tm_min = d.minute;
    local.tm_sec = d.second;
    // A negative value asks mktime to find out by itself whether summer time was in force at that
    // moment.
    local.tm_isdst = -1;
  }
  std::time_t moment = placeable ? std::mktime(&local) : static_cast<std::time_t>(-1);
  if (moment == static_cast<std::time_t>(-1)) moment = std::time(nullptr);
  std::tm back{};
  localtime_r(&moment, &back);
  // tm_gmtoff is in seconds east of GMT; dividing by a double keeps part hours, so 19800 gives
  // 5.5.
  return back.tm_gmtoff / 3600.0;
}

// The result points into date_members itself, which lets date_member subtract the start of the
// table to get the parameter; a copy would break that.
const DateMember* find_member(const std::string& name) {
  for (const DateMember& m : date_members)
    if (same_name(m.name, name)) return &m;
  return nullptr;
}

const DateMember& member_of(const LibCall& c) {
  return date_members[c.parameter];
}

void run_date_member(LibCall& c, Frame& f, Slot& out) {
  Fields d = fields_of(total_seconds(object_arg(c, f, 0, member_of(c).name)));
  Field field = member_of(c).field;
  // Handled before the rest because it is the one result that goes in out.d.
  if (field == Field::gmt_offset) {
    out.d = gmt_offset(d);
  } else if (member_of(c).type == LibType::string) {
    put_text(out, formatted(d, field));
  } else {  // the numbers in the order of Field
    const int32_t numbers[] = {static_cast<int32_t>(d.year),
                               d.month,
                               d.day,
                               d.hour,
                               d.minute,
                               d.second,
                               d.day_of_week,
                               d.day_of_year};
    out.i = numbers[static_cast<int>(field)];
  }
}

// "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS" (the time 00:00:00 when it is left out).
double parse_sql(const Str& text, bool with_time) {
  // The time fields start at 0 and stay so when the text has no time, so assigning SQLDate moves
  // the Date to midnight.
  long long y = 0;
  int m = 0, d = 0, h = 0, mi = 0, s = 0;
  std::string t = text.str();
  int read = with_time ? std::sscanf(t.c_str(), "%lld-%d-%d %d:%d:%d", &y, &m, &d, &h, &mi, &s)
                       : std::sscanf(t.c_str(), "%lld-%d-%d", &y, &m, &d);
  // sscanf tells how many numbers it read. Three is a date and six a date with its time; a time
  // cut short, as in "2004-01-02 10:30", reads five and is refused, as is empty text. A month of
  // 13 passes and carries over in total_of.
  if (read != 3 && read != 6)
    raise_error("UnsupportedOperationException", "not a date as SQL writes it: " + t);
  return total_of(y, m, d, h, mi, s);
}

void store_date_member(LibCall& c, Frame& f, Slot& value) {
  const DateMember& member = member_of(c);
  rt::ObjectRef date = object_arg(c, f, 0, member.name);
  if (member.type == LibType::string) {
    Str text = Str::adopt(value.p);
    // The text now belongs to the Str, so the slot gives up its pointer before parse_sql, which
    // may raise.
    value.p = nullptr;
    set_total_seconds(date, parse_sql(text, member.field == Field::sql_date_time));
    return;
  }
  // One field is replaced and the moment rebuilt from all six, so the others survive unless the
  // new value carries over: Month = 2 on 2004-01-31 gives 2004-03-02. A fraction of a second is
  // lost on the way.
  Fields d = fields_of(total_seconds(date));
  long long parts[] = {d.year, d.month, d.day, d.hour, d.minute, d.second};
  // The index stays within 0..5 because date_member gives a store only to assignable members, and
  // the integer ones among them are Year to Second.
  parts[static_cast<int>(member.field)] = value.i;
  set_total_seconds(date, total_of(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]));
}

void run_new_date(LibCall&, Frame&, Slot& out) {
  put_object(out, make_date(std::time(nullptr)));
}

}  // namespace

// The moment is turned into local clock fields before it is counted, so the same time_t gives
// different TotalSeconds in different time zones.
rt::ObjectRef make_date(std::time_t moment) {
  rt::ObjectRef date = rt::Runtime::current().new_instance("Date");
  std::tm local{};
  localtime_r(&moment, &local);
  set_total_seconds(date, total_of(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday,
                                   local.tm_hour, local.tm_min, local.tm_sec));
  return date;
}

bool date_has_member(const std::string& name) {
  return find_member(name) != nullptr;
}

bool date_member_assignable(const std::string& name) {
  const DateMember* m = find_member(name);
  return m && m->assignable;
}

void add_date_member_names(std::vector<std::string>& names) {
  for (const DateMember& m : date_members) names.push_back(std::string("Date.") + m.name);
}

// A name that is not in the table gives a null result with no error reported and leaves self
// alone. A null args and an empty list are treated alike.
ExprPtr date_member(Checker& checker, Location at, ExprPtr& self, const std::string& name,
                    const std::vector<const ast::Expr*>* args) {
  const DateMember* m = find_member(name);
  if (!m) return nullptr;
  if (args && !args->empty()) {
    checker.error(at, std::string("Date.") + m->name + " takes no arguments");
    return checker.error_node(at);
  }
  auto call = std::make_unique<LibCall>(lib_type(checker, m->type), at, run_date_member);
  call->parameter = static_cast<int>(m - date_members);
  if (m->assignable) call->store = store_date_member;
  // The Date becomes argument 0, where both run_date_member and store_date_member look for it.
  call->args.push_back(std::move(self));
  return call;
}

ExprPtr new_date(Checker& checker, Location at, const ClassInfo* cls,
                 const std::vector<const ast::Expr*>& args) {
  if (!args.empty()) {
    checker.error(at, "New Date takes no arguments: it is the present moment");
    return checker.error_node(at);
  }
  return std::make_unique<LibCall>(checker.types().object(cls), at, run_new_date);
}

}  // namespace qvr::lang
