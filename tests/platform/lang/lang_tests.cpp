// Host code run through qvr-lang against the runtime: each case is a small program and what it
// must print, or the errors it must be refused with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "files.h"
#include "qvr/lang/lang.h"
#include "qvr/support/faults.h"
#include "qvr/runtime/runtime.h"

namespace {

namespace rt = qvr::runtime;

// Everything one program run leaves behind that a test can look at. run() fills it with a braced
// list in member order, so the order here and the order there have to change together: out and err
// are both strings, and exchanging them would still compile. The members are plain values of their
// own, which lets a test compare them after the runtime and the streams of the run are out of
// reach.
struct Outcome {
  // What run_source returned: 0 when the program reached its end or called Quit without a number,
  // 1 when an exception was caught by nobody, 2 when errors were found and nothing ran, and
  // otherwise the number host code gave to Quit, such as 3 after `Quit 3`.
  int status;
  // Text from Print and from StdOut, byte for byte. Print ends its line, so an expectation for one
  // printed line ends in \n, and a program that printed nothing leaves an empty string rather than
  // an empty line.
  std::string out;
  // Four kinds of text share this stream: the errors of a refused program, the report of an
  // uncaught exception, what host code sends to StdErr, and System.DebugLog. An expectation of ""
  // therefore rules out all four at once, and is the quickest sign that a program was neither
  // refused nor stopped.
  std::string err;
  // A difference and not a total: the runtime's count after the run less the count before it. Zero
  // means that whatever the program made was given back, objects in cycles and objects held by
  // frames an exception left included. A positive number is what the run kept alive.
  long live_objects;  // host objects still alive when the program has ended
};

using test_support::read_all;

// Which plug-ins a run can name. The probe gives LangProbe, ProbeTwice and LangProbeError; the
// standard set gives the classes and functions whose names end in QVR, such as
// CGBitmapContextCreateQVR and OverlayWindowQVR. run() loads one or the other and not both, so a
// program that mixes the two sets cannot be written with it.
enum class Plugins { probe, standard };

// Each program gets a runtime of its own with the probe plug-in loaded, or with the sibling
// plug-in and libqvr.so.
Outcome run(const std::string& source, std::vector<std::string> args = {},
            Plugins plugins = Plugins::probe) {
  // The runtime is not handed to run_source, yet it has to be alive while run_source works: a run
  // that finds none loads the standard plug-ins by itself, as the second half of
  // MemoryBlockSizeMayBeAssigned relies on. Being local, it gives each program a fresh set of
  // classes, so two test programs may both declare a class Doc or Node without meeting each other.
  rt::Runtime runtime;
  // Plug-ins have to be in place before run_source is called, because the program is checked
  // against their declarations before it starts: a name such as LangProbe would otherwise be
  // reported as an unknown type and the run would end with status 2.
  if (plugins == Plugins::probe)
    runtime.load_plugin(PROBE_PLUGIN_PATH);
  else
    runtime.load_standard_plugins();
  // The order matters on both sides. Taken before the plug-ins were loaded, this count would miss
  // what their registration holds, and every test would see those objects as left alive; taken
  // after the run, it would hide what the program failed to give back.
  long before = runtime.live_object_count();  // what the plug-in's registration keeps
  qvr::lang::RunOptions options;
  // Becomes the host array Args, the first string at Args(0). With the default empty vector
  // Ubound(Args) is -1. args was taken by value, so moving it here costs no second copy and the
  // caller's vector stays as it was.
  options.args = std::move(args);
  // tmpfile opens a nameless file for both writing and reading, so the same handle that the
  // program writes to can be read back after the run, and nothing with a fixed name is left for
  // tests running at the same time to collide on.
  options.out = std::tmpfile();
  options.err = std::tmpfile();
  // The name given here is the start of each message about the program, as in `test.rbs:4:
  // NilObjectException`, so the expected texts throughout the tests depend on it. Failures of the
  // program come back as the returned number and as text in options.err, which is why callers need
  // no try around a run.
  int status = qvr::lang::run_source("test.rbs", source, options);
  // A braced list is evaluated from left to right, so both streams are read first and the objects
  // are counted last, with the runtime still alive. The count has to be taken inside this
  // function: once it returns, the runtime is destroyed and there is nothing left to ask.
  Outcome o{status, read_all(options.out), read_all(options.err),
            runtime.live_object_count() - before};
  return o;
}

// One row of a table whose programs must run to their end: a whole host program and the exact text
// it prints. The members point at string literals, which live as long as the process, so gtest may
// copy a row into its parameter list and the copy stays valid. kLanguage, kPlugin, kFaults and
// kLibrary are tables of this type.
struct Case {
  // Becomes the last part of the gtest name, so it may hold only letters, digits and underscores
  // and must be unique within its table; gtest stops the whole test binary on a duplicate or an
  // unfit name.
  const char* name;
  // The program as one string: neighbouring literals are joined by the C++ compiler, and each \n
  // inside them ends a line of host code. A quote of the host language has to be written \" and a
  // host backslash \\, except in the rows that use raw strings.
  const char* source;
  // Compared whole, final newline included. A row that expects "b\n" fails on "b" as well as on
  // "b\nc\n", so a statement that runs although it should be skipped shows up even when the right
  // lines are there too.
  const char* out;
};

// A fixture without state of its own: it exists so that one test body can serve the tables
// kLanguage, kPlugin and kLibrary, each bound to it by an INSTANTIATE_TEST_SUITE_P with its own
// prefix. Another table of Case rows needs only another such line, provided its programs use the
// probe plug-in or none, since that is what the body loads.
class Programs : public ::testing::TestWithParam<Case> {};

// Runs one row and looks at four things in turn. All four are EXPECT checks, so a failing row
// reports each of them: a program refused by the checker shows its message, then status 2, then
// the output that did not come, which together tell where to look.
TEST_P(Programs, PrintWhatTheyShould) {
  const Case& c = GetParam();
  // The defaults of run() apply: no arguments, so Args is empty, and the probe plug-in. The row
  // command_line_arguments depends on the first of these, since it prints Ubound(Args) and expects
  // -1.
  Outcome o = run(c.source);
  // Looked at first, since a program that is refused or stopped explains itself here; the checks
  // after it then only show the consequences.
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, c.out);
  // Asked of every row, whatever the row is about, so programs that build cycles, hold objects in
  // arrays, drop them through Redim or leave a method by an exception are tested for giving them
  // back without saying so in the row.
  EXPECT_EQ(o.live_objects, 0) << "objects were left alive";
}

// Programs of the language itself. Rows that compute a count are meant to be checked by hand:
// division_by_constants_matches_division_by_variables takes 12 numbers against 9 divisors and so
// prints 108 checks and 0 wrong ones, each check comparing the quotient and remainder by a literal
// with those by a variable and q * d + r with n. Rows written as raw strings start right after the
// opening parenthesis, which makes their first text line the program's first line.
const Case kLanguage[] = {
    {"comments_and_continuation",
     "' a comment\n// another\nRem and another\n#pragma DisableBackgroundTasks\n"
     "Dim x As Integer = 1 + _\n  2 ' three\nPrint Str(x)\n",
     "3\n"},
    {"keywords_and_names_ignore_case",
     "DIM Total AS INTEGER\nfor I as integer = 1 TO 3\n  total = TOTAL + i\nNEXT\nprint "
     "str(Total)\n",
     "6\n"},
    {"literals",
     "Print Str(&hFF) + \" \" + Str(&b101) + \" \" + Str(1.5e3) + \" \" + Str(&hFFFFFFFF)\n"
     "Print \"say \"\"hi\"\"\"\nPrint CStr(&c102030)\n",
     "255 5 1500 -1\nsay \"hi\"\n&h00102030\n"},
    {"precedence",
     "Print Str(2 + 3 * 4) + \" \" + Str(-2 ^ 2) + \" \" + Str(2 ^ 3 ^ 2) + \" \" + Str(10 - 4 - "
     "3)\n"
     "Print Str(7 \\ 2 * 2) + \" \" + Str(1 + 7 Mod 4) + \" \" + Str(Not 1 = 2) + \" \" + "
     "Str(True Or False And False)\n"
     "Print \"a\" + \"b\" & 1 + 2\n",
     "14 -4 64 3\n6 4 True True\nab3\n"},
    {"integer_arithmetic_wraps_and_truncates",
     "Dim i As Integer = 2147483647\ni = i + 1\nPrint Str(i)\nPrint Str(i - 1)\n"
     "Dim j As Integer = 7.9\nPrint Str(j) + \" \" + Str(-7 \\ 2) + \" \" + Str(-7 Mod 3)\n"
     "Print Str(7 / 2) + \" \" + Str(65536 * 65536)\n",
     "-2147483648\n2147483647\n7 -3 -1\n3.5 0\n"},
    {"division_by_constants_matches_division_by_variables",
     // Constant divisors take another path through the interpreter than variable ones.
     "Dim wrong As Integer\nDim checked As Integer\nDim ds() As Integer = Array(2, 3, 7, 10, 1000, "
     "-13, 65537, &h40000000, -2)\n"
     "Dim ns() As Integer = Array(0, 1, -1, 6, -6, 7, -7, 2147483647, -2147483647, -2147483648, "
     "123456789, -987654321)\n"
     "For Each n As Integer In ns\n  For Each d As Integer In ds\n    Dim q, r As Integer\n    "
     "Select Case d\n"
     "    Case 2\n      q = n \\ 2\n      r = n Mod 2\n    Case 3\n      q = n \\ 3\n      r = n "
     "Mod 3\n"
     "    Case 7\n      q = n \\ 7\n      r = n Mod 7\n    Case 10\n      q = n \\ 10\n      r = n "
     "Mod 10\n"
     "    Case 1000\n      q = n \\ 1000\n      r = n Mod 1000\n    Case -13\n      q = n \\ -13\n "
     "     r = n Mod -13\n"
     "    Case 65537\n      q = n \\ 65537\n      r = n Mod 65537\n    Case &h40000000\n      q = "
     "n \\ &h40000000\n      r = n Mod &h40000000\n"
     "    Case -2\n      q = n \\ -2\n      r = n Mod -2\n    End Select\n"
     "    If q <> n \\ d Or r <> n Mod d Or q * d + r <> n Then wrong = wrong + 1\n    checked = "
     "checked + 1\n  Next\nNext\n"
     "For n As Integer = -100000 To 100000 Step 7\n  Dim seven As Integer = 7\n  If n Mod 7 <> n "
     "Mod seven Or n \\ 7 <> n \\ seven Then wrong = wrong + 1\nNext\n"
     "Print Str(checked) + \" \" + Str(wrong)\n",
     "108 0\n"},
    {"mixed_arithmetic_promotes",
     "Dim i As Integer = 3\nDim d As Double = 0.5\nDim s As Single = 0.1\n"
     "Print Str(i + d) + \" \" + Str(i * 2) + \" \" + Str(s) + \" \" + Str(CDbl(s) = 0.1)\n",
     "3.5 6 0.1 False\n"},
    {"colors",
     "Dim c As Color = &c102030\nDim d As Color = RGB(16, 32, 48)\nDim e As Color = &c10203080\n"
     "Print Str(c = d) + \" \" + Str(c.Red) + \" \" + Str(c.Green) + \" \" + Str(c.Blue) + \" \" + "
     "Str(c.Alpha) + \" \" + Str(e.Alpha) + \" \" + Str(e.Blue)\n",
     "True 16 32 48 0 128 48\n"},
    // Each integer type keeps the bits of its width; arithmetic is done in the wider type
    // (Integer at least, the unsigned one at one width) and wraps there.
    {"sized_integers_wrap_to_their_width",
     "Dim a As Int8 = 127\na = a + 1\nDim b As UInt8 = 255\nb = b + 1\nDim s As Int16 = -32768\n"
     "s = s - 1\nDim w As UInt16 = -1\nDim n As Int8 = 200\n"
     "Print Str(a) + \" \" + Str(b) + \" \" + Str(s) + \" \" + Str(w) + \" \" + Str(n)\n"
     "Dim u As UInt32 = &hFFFFFFFF\nDim zero As UInt32\n"
     "Print Str(u) + \" \" + Str(u + 1) + \" \" + Str(u \\ 2) + \" \" + Str(zero - 1) + \" \" + "
     "Str(Not zero) + \" \" + Str(u And &hFF)\n"
     "Dim big As Int64 = &h7FFFFFFFFFFFFFFF\nbig = big + 1\nDim top As UInt64 = -1\n"
     "Print Str(big) + \" \" + Str(top) + \" \" + Str(top + 2) + \" \" + Str(top \\ 2) + \" \" + "
     "Str(top Mod 10) + \" \" + Str(-big)\n"
     "Dim i As Integer = -7\nDim l As Int64 = 2\n"
     "Print Str(i \\ l) + \" \" + Str(i Mod l) + \" \" + Str(i * 3000000000) + \" \" + Str(b - "
     "1)\n",
     "-128 0 32767 65535 -56\n"
     "4294967295 0 2147483647 4294967295 4294967295 255\n"
     "-9223372036854775808 18446744073709551615 1 9223372036854775807 5 "
     "-9223372036854775808\n"
     "-3 -1 -21000000000 -1\n"},
    {"sized_integers_compare_by_value_and_convert",
     "Dim u As UInt32 = 3000000000\nDim i As Integer = -1\nDim top As UInt64 = -1\n"
     "Dim l As Int64 = -1\n"
     "Print Str(i < u) + \" \" + Str(u > 2147483647) + \" \" + Str(l < top) + \" \" + "
     "Str(top = l) + \" \" + Str(u = 3000000000) + \" \" + Str(u < 1.5)\n"
     "Dim d As Double = u\nDim back As Int16 = 70000.9\nDim far As Int64 = 1e300\n"
     "Print Str(d) + \" \" + Str(u / 2) + \" \" + Str(back) + \" \" + Str(far) + \" \" + "
     "Str(CType(2.7, Int64)) + \" \" + Str(Int8(300)) + \" \" + Str(Integer(u))\n"
     "Print Str(3000000000) + \" \" + Str(&hFFFFFFFFFF) + \" \" + Str(-2147483648) + \" \" + "
     "Str(&hFFFFFFFF) + \" \" + Str(&h100000000 * 2)\n",
     "True True True False True False\n"
     "3000000000 1500000000 4464 -9223372036854775808 2 44 -1294967296\n"
     "3000000000 1099511627775 -2147483648 -1 8589934592\n"},
    {"sized_integers_in_loops_arrays_and_memory_blocks",
     "For k As Int64 = 4294967294 To 4294967296\n  Print Str(k)\nNext\n"
     "For q As UInt8 = 253 To 255\n  Print Str(q)\nNext\n"
     "For r As UInt16 = 2 DownTo 0\n  Print Str(r)\nNext\n"
     "Dim arr() As Int64\narr.Append 5000000000\narr.Append -3\narr.Sort\n"
     "Dim us() As UInt32 = Array(u1(), 1)\nus.Sort\n"
     "Print Str(arr(0)) + \" \" + Str(arr(1)) + \" \" + Str(arr.IndexOf(5000000000)) + \" \" + "
     "Str(us(0)) + \" \" + Str(us(1))\n"
     "Dim m As New MemoryBlock(16)\nm.UInt32Value(0) = &hFF8040FF\nm.Int64Value(8) = -2\n"
     "Print Str(m.UInt32Value(0)) + \" \" + Str(m.Long(0)) + \" \" + Str(m.UInt64Value(8)) + \" "
     "\" + Str(m.Int64Value(8)) + \" \" + Str(m.Long(8)) + \" \" + Str(m.UInt8(3))\n"
     "Function u1() As UInt32\n  Return 4000000000\nEnd Function\n",
     "4294967294\n4294967295\n4294967296\n253\n254\n255\n2\n1\n0\n"
     "-3 5000000000 1 1 4000000000\n"
     "4286595327 -8371969 18446744073709551614 -2 -2 255\n"},
    {"sized_integers_everywhere_an_integer_goes",
     "Sub Show(Optional n As Int64, Optional c As Currency)\n  Print Str(n) + \" \" + Str(c)\n"
     "End Sub\nShow\nDim big As Int64 = 5000000000\nSelect Case big\nCase 5000000000\n"
     "  Print \"five billion\"\nCase Else\n  Print \"other\"\nEnd Select\nSelect Case big\n"
     "Case 1 To 6000000000\n  Print \"in range\"\nEnd Select\nDim grid(1, 1) As UInt32\n"
     "grid(1, 1) = 4000000000\nPrint Str(grid(1, 1))\nSub Bump(ByRef x As Int64)\n"
     "  x = x + 1\nEnd Sub\nBump big\nPrint Str(big) + \" \" + Hex(255)\nClass K\n"
     "  Shared Total As Int64 = 7\nEnd Class\nK.Total = K.Total * 1000000000\n"
     "Print Str(K.Total) + \" \" + (\"x\" & big)\nDim ds() As Double = Array(1.5, 2)\n"
     "Dim mix() As Int64 = Array(1, big)\nPrint Str(mix(1))\nDim b As Int64 = &hFFFFFFFFFF\n"
     "Dim s As Int8 = -1\nDim u As UInt64 = -1\n"
     "Print Hex(b) + \" \" + Hex(s) + \" \" + Hex(-1) + \" \" + Oct(8) + \" \" + Hex(u) + \" \" + "
     "Hex(2.7)\n",
     "0 0\nfive billion\nin range\n4000000000\n5000000001 FF\n7000000000 x5000000001\n"
     "5000000001\nFFFFFFFFFF FF FFFFFFFF 10 FFFFFFFFFFFFFFFF 2\n"},
    {"ctype_casts_objects",
     "Class Node\n  Dim Name As String = \"n\"\nEnd Class\nDim o As Object = New Node\n"
     "Dim n As Node = CType(o, Node)\nPrint n.Name\nTry\n"
     "  Dim d As Dictionary = CType(o, Dictionary)\nCatch e As TypeMismatchException\n"
     "  Print \"mismatch\"\nEnd Try\n",
     "n\nmismatch\n"},
    {"currency_keeps_four_decimals",
     "Dim c As Currency = 1.25\nc = c * 3\nDim p As Currency = -1.23456\nDim q As Currency = 10\n"
     "Print Str(c) + \" \" + Str(c / 4) + \" \" + Str(c + 1) + \" \" + Str(c - 5) + \" \" + "
     "Str(p) + \" \" + Str(q / 3)\n"
     "Dim d As Double = c\nDim i As Integer = c\nDim big As Currency = 922337203685477\n"
     "Print Str(d) + \" \" + Str(i) + \" \" + Str(c * 0.5) + \" \" + Str(c > 3) + \" \" + "
     "Str(c = 3.75) + \" \" + Str(big) + \" \" + Format(c, \"0.00\")\n",
     "3.75 0.9375 4.75 -1.25 -1.2346 3.3333\n3.75 3 1.875 True True 922337203685477 3.75\n"},
    // A host class's operator methods: the object on the left, or on the right (…Right);
    // Operator_Compare for every comparison (Is stays identity); Operator_Convert both ways;
    // Operator_Lookup for a name the class lacks and Operator_Subscript for obj(i).
    {"operator_overloads",
     "Class Vec\n  Dim X As Double\n  Dim Y As Double\n"
     "  Sub Constructor(x As Double, y As Double)\n    Self.X = x\n    Self.Y = y\n  End Sub\n"
     "  Function Operator_Add(other As Vec) As Vec\n"
     "    Return New Vec(X + other.X, Y + other.Y)\n  End Function\n"
     "  Function Operator_Multiply(k As Double) As Vec\n    Return New Vec(X * k, Y * k)\n"
     "  End Function\n  Function Operator_MultiplyRight(k As Double) As Vec\n"
     "    Return New Vec(X * k * 10, Y * k * 10)\n  End Function\n"
     "  Function Operator_Subtract(other As Vec) As Vec\n"
     "    Return New Vec(X - other.X, Y - other.Y)\n  End Function\n"
     "  Function Operator_Negate() As Vec\n    Return New Vec(-X, -Y)\n  End Function\n"
     "  Function Operator_Compare(other As Vec) As Integer\n"
     "    If other Is Nil Then Return 1\n    If Len2 < other.Len2 Then Return -1\n"
     "    If Len2 > other.Len2 Then Return 1\n    Return 0\n  End Function\n"
     "  Function Len2() As Double\n    Return X * X + Y * Y\n  End Function\n"
     "  Function Operator_Convert() As String\n"
     "    Return \"(\" + Str(X) + \", \" + Str(Y) + \")\"\n  End Function\n"
     "  Sub Operator_Convert(s As String)\n    X = Val(NthField(s, \",\", 1))\n"
     "    Y = Val(NthField(s, \",\", 2))\n  End Sub\n"
     "  Function Operator_Lookup(name As String) As String\n    Return \"no \" + name\n"
     "  End Function\n  Function Operator_Subscript(i As Integer) As Double\n"
     "    If i = 0 Then Return X\n    Return Y\n  End Function\n"
     "  Sub Operator_Subscript(i As Integer, Assigns v As Double)\n    If i = 0 Then X = v\n"
     "    If i = 1 Then Y = v\n  End Sub\nEnd Class\n"
     "Dim a As New Vec(1, 2)\nDim b As New Vec(3, 4)\nDim c As Vec = a + b\n"
     "Dim s As String = c\nPrint s\ns = a * 2\nPrint s\ns = 2 * a\nPrint s\ns = -(b - a)\n"
     "Print s\n"
     "Print Str(a < b) + \" \" + Str(a = b) + \" \" + Str(b >= a) + \" \" + Str(a <> Nil) + \" \" "
     "+ Str(a Is a)\n"
     "Dim p As Vec = \"5,6\"\n"
     "Print Str(p.X) + \" \" + Str(p.Y) + \" \" + p.Wings + \" \" + Str(p(1))\n"
     "p(0) = 9\nPrint Str(p(0)) + \" \" + Str(p.X)\n",
     "(4, 6)\n(2, 4)\n(20, 40)\n(-2, -2)\nTrue False True True True\n5 6 no Wings 6\n9 9\n"},
    // Operator_Convert also makes an argument fit its parameter.
    {"operator_convert_for_arguments",
     "Class Name\n  Dim Text As String\n  Function Operator_Convert() As String\n"
     "    Return \"name:\" + Text\n  End Function\n  Sub Operator_Convert(t As String)\n"
     "    Text = t\n  End Sub\nEnd Class\nSub Greet(s As String)\n  Print \"hello \" + s\n"
     "End Sub\nSub Take(n As Name)\n  Print \"took \" + n.Text\nEnd Sub\nDim n As New Name\n"
     "n.Text = \"ann\"\nGreet n\nTake \"bob\"\n",
     "hello name:ann\ntook bob\n"},
    // Enumerations at the top level, in a module and in a class; each member one more than
    // the one before unless it gives its value; an Integer by Integer() or CType only, and
    // back by Direction(5) or Pen.Tip(1).
    {"enumerations",
     "Enum Direction\n  North\n  East = 5\n  South\n  West = -1\nEnd Enum\n"
     "Module Shapes\n  Enum Kind As Int8\n    Square\n    Circle = 3\n  End Enum\n"
     "  Function Name(k As Kind) As String\n    If k = Kind.Circle Then Return \"circle\"\n"
     "    Return \"square\"\n  End Function\nEnd Module\n"
     "Class Pen\n  Enum Tip\n    Fine\n    Broad\n  End Enum\n  Dim T As Tip = Tip.Broad\n"
     "  Function Width() As Integer\n    Return Integer(T) * 10\n  End Function\nEnd Class\n"
     "Dim d As Direction = Direction.South\n"
     "Print Str(Integer(d)) + \" \" + Str(CType(Direction.West, Integer)) + \" \" + "
     "Str(Integer(Direction.North))\n"
     "Dim k As Shapes.Kind = Shapes.Kind.Circle\n"
     "Print Name(k) + \" \" + Name(Kind.Square) + \" \" + Str(Integer(k))\n"
     "Dim p As New Pen\nPrint Str(p.Width) + \" \" + Str(Integer(Pen.Tip.Fine))\n"
     "p.T = Pen.Tip.Fine\nPrint Str(p.Width)\n"
     "p.T = Pen.Tip(1)\nk = Shapes.Kind(0)\nPrint Str(p.Width) + \" \" + Name(k)\n"
     "d = Direction(5)\nIf d = Direction.East Then Print \"east\"\nd = CType(-1, Direction)\n"
     "Select Case d\nCase Direction.West\n  Print \"west\"\nCase Else\n  Print \"other\"\nEnd "
     "Select\n",
     "6 -1 0\ncircle square 3\n10 0\n0\n10 square\neast\nwest\n"},
    {"colors_by_hue_saturation_and_value_and_by_cyan_magenta_and_yellow",
     "Dim c As Color = HSV(0.5, 1, 1)\n"
     "Print CStr(c) + \" \" + CStr(CMY(0, 1, 1)) + \" \" + CStr(HSV(0, 0, 0.5, 128)) + \" \" + "
     "CStr(HSV(2, -1, 1))\nDim o As Color = &cFF8000\n"
     "Print Str(o.Hue) + \" \" + Str(o.Saturation) + \" \" + Str(o.Value) + \" \" + Str(o.Cyan) "
     "+ \" \" + Str(o.Magenta) + \" \" + Str(o.Yellow) + \" \" + Str(c.Hue) + \" \" + "
     "Str(&c808080.Saturation)\nPrint CStr(HSV(o.Hue, o.Saturation, o.Value))\n",
     "&h0000FFFF &h00FF0000 &h80808080 &h00FFFFFF\n0.08366013 1 1 0 0.4980392 1 0.5 0\n"
     "&h00FF8000\n"},
    {"bitwise_on_integers",
     "Print Str(12 And 10) + \" \" + Str(12 Or 3) + \" \" + Str(12 Xor 10) + \" \" + Str(Not 0)\n",
     "8 15 6 -1\n"},
    {"strings_compare_without_case",
     "Print Str(\"abc\" = \"ABC\") + \" \" + Str(\"a\" < \"B\") + \" \" + Str(\"b\" > \"abc\")\n",
     "True True True\n"},
    {"if_forms",
     "Dim n As Integer = 5\nIf n > 3 Then Print \"big\" Else Print \"small\"\n"
     "If n = 1 Then\n  Print \"one\"\nElseIf n = 5 Then\n  Print \"five\"\nElse\n  Print "
     "\"other\"\nEnd If\n",
     "big\nfive\n"},
    {"select_case",
     "For Each v As Integer In Array(1, 3, 7, 12, 20)\n  Select Case v\n  Case 1, 2\n    Print "
     "\"low\"\n"
     "  Case 3 To 8\n    Print \"mid\"\n  Case Is >= 20\n    Print \"top\"\n  Case Else\n    Print "
     "\"else\"\n"
     "  End Select\nNext\nSelect Case \"B\"\nCase \"a\"\n  Print \"a\"\nCase \"b\"\n  Print "
     "\"b\"\nEnd Select\n",
     "low\nmid\nmid\nelse\ntop\nb\n"},
    {"for_loops",
     "For i As Integer = 1 To 10 Step 4\n  Print Str(i)\nNext\nFor i As Integer = 3 DownTo 1\n  "
     "Print Str(i)\nNext\n"
     "For d As Double = 0 To 1 Step 0.5\n  Print Str(d)\nNext\nDim k As Integer\nFor k = 1 To 0\n  "
     "Print \"never\"\nNext\n"
     "Print Str(k)\n",
     "1\n5\n9\n3\n2\n1\n0\n0.5\n1\n1\n"},
    {"loop_end_is_read_on_every_pass",
     "Dim limit As Integer = 3\nDim count As Integer\nFor i As Integer = 1 To limit\n  limit = 5\n "
     " count = count + 1\nNext\n"
     "Print Str(count)\n",
     "5\n"},
    // Steps and ends of every kind, a counter and an end changed by the body, Continue and Exit,
    // and a step past the largest Integer, on the local counters of a method.
    {"integer_for_loops_in_a_method",
     "Function Steps(first As Integer, last As Integer, by As Integer) As String\n"
     "  Dim s As String\n"
     "  For i As Integer = first To last Step by\n"
     "    s = s + Str(i) + \",\"\n"
     "  Next\n"
     "  Return s\n"
     "End Function\n"
     "Function Down(first As Integer, last As Integer) As String\n"
     "  Dim s As String\n"
     "  For i As Integer = first DownTo last Step 2\n"
     "    s = s + Str(i) + \",\"\n"
     "  Next\n"
     "  Return s\n"
     "End Function\n"
     "Sub Run(n As Integer)\n"
     "  Print Steps(1, 10, 3)\n"
     "  Print Steps(5, 1, -2)\n"
     "  Print Steps(1, 0, 1)\n"
     "  Print Down(9, n - 6)\n"
     "  Print Steps(2147483645, 2147483647, 2)\n"
     "  Dim count As Integer\n"
     "  Dim last As Integer = 3\n"
     "  For i As Integer = 1 To last\n"
     "    last = 5\n"
     "    count = count + 1\n"
     "  Next\n"
     "  Print Str(count)\n"
     "  count = 0\n"
     "  For i As Integer = 1 To n\n"
     "    i = i + 2\n"
     "    count = count + 1\n"
     "  Next\n"
     "  Print Str(count)\n"
     "  Dim s As String\n"
     "  For i As Integer = 1 To n + 5\n"
     "    If i Mod 2 = 0 Then Continue For\n"
     "    If i > 9 Then Exit For\n"
     "    s = s + Str(i)\n"
     "  Next\n"
     "  Print s\n"
     "End Sub\n"
     "Run 10\n",
     "1,4,7,10,\n"
     "5,3,1,\n"
     "\n"
     "9,7,5,\n"
     "2147483645,2147483647,\n"
     "5\n"
     "4\n"
     "13579\n"},
    // `x = x op value` reads the variable before the value (which changes it here through ByRef);
    // Integer arithmetic wraps.
    {"updates_of_local_variables",
     "Function Bump(ByRef x As Integer) As Integer\n"
     "  x = 100\n"
     "  Return 1\n"
     "End Function\n"
     "Function Half(ByRef x As Double) As Double\n"
     "  x = 64\n"
     "  Return 0.5\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim s As Integer = 5\n"
     "  s = s + Bump(s)\n"
     "  Print Str(s)\n"
     "  s = s * 7\n"
     "  s = s - 2\n"
     "  Print Str(s)\n"
     "  Dim w As Integer = 2147483647\n"
     "  w = w + 1\n"
     "  Print Str(w)\n"
     "  w = w - 1\n"
     "  Print Str(w)\n"
     "  w = w * 2\n"
     "  Print Str(w)\n"
     "  Dim d As Double = 3\n"
     "  d = d + Half(d)\n"
     "  Print Str(d)\n"
     "  d = d - Half(d)\n"
     "  Print Str(d)\n"
     "  d = d * Half(d)\n"
     "  Print Str(d)\n"
     "  Dim m As Double = 1\n"
     "  m = m / Half(m)\n"
     "  Print Str(m)\n"
     "  Dim k As Integer = 3\n"
     "  k = k + k Mod 2\n"
     "  Print Str(k)\n"
     "End Sub\n"
     "Run\n",
     "6\n"
     "40\n"
     "-2147483648\n"
     "2147483647\n"
     "-2\n"
     "3.5\n"
     "3\n"
     "1.5\n"
     "2\n"
     "4\n"},
    // Elements of local arrays of numbers, read and written while the loop Redims the array, each
    // `p = p op value` of a property of Me reads the property before the value, which changes
    // it here; calls made for their effect give back what they return.
    {"updates_of_properties_of_me",
     "Class Tally\n"
     "  Dim Total As Integer\n"
     "  Dim Sum As Double\n"
     "  Function Bump() As Integer\n"
     "    Total = 100\n"
     "    Sum = 64\n"
     "    Return 1\n"
     "  End Function\n"
     "  Sub Run()\n"
     "    Total = 5\n"
     "    Total = Total + Bump()\n"
     "    Print Str(Total)\n"
     "    Total = Total * 7\n"
     "    Total = Total - 2\n"
     "    Print Str(Total)\n"
     "    Total = 2147483647\n"
     "    Total = Total + Bump()\n"
     "    Print Str(Total)\n"
     "    Sum = 3\n"
     "    Sum = Sum + Bump()\n"
     "    Print Str(Sum)\n"
     "    Sum = Sum * Sum\n"
     "    Sum = Sum - Bump()\n"
     "    Print Str(Sum)\n"
     "  End Sub\n"
     "End Class\n"
     "Class Item\n"
     "End Class\n"
     "Function Make() As Item\n"
     "  Return New Item\n"
     "End Function\n"
     "Function Text(n As Integer) As String\n"
     "  Return Str(n)\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim t As New Tally\n"
     "  t.Run\n"
     "  Print Str(t.Total) + \" \" + Str(t.Sum)\n"
     "  For i As Integer = 1 To 3\n"
     "    Call Make()\n"
     "    Make\n"
     "    Call Text(i)\n"
     "  Next\n"
     "  Print \"made\"\n"
     "End Sub\n"
     "Run\n",
     "6\n"
     "40\n"
     "-2147483648\n"
     "4\n"
     "15\n"
     "100 15\n"
     "made\n"},
    // Each omitted ByRef argument has a slot of its own for the call, given back by its own
    // type.
    {"an_omitted_byref_argument_is_given_back_by_its_type",
     "Class Item\nEnd Class\n"
     "Sub Fill(n As Integer, Optional ByRef made As Item, Optional ByRef named As String)\n"
     "  made = New Item\n  named = \"item \" + Str(n)\n  Print named\nEnd Sub\n"
     "Fill 1\nDim kept As Item\nFill 2, kept\nPrint Str(kept Is Nil)\n"
     "Sub Many(Optional ByRef a As Integer, Optional ByRef b As String, Optional ByRef c As "
     "Item, Optional ByRef d As String, Optional ByRef e As Item)\n"
     "  a = 1\n  b = \"b\"\n  c = New Item\n  d = \"d\"\n  e = New Item\n"
     "  Print Str(a) + b + d + \" \" + Str(c Is e)\nEnd Sub\nMany\n",
     "item 1\nitem 2\nFalse\n1bd False\n"},
    // Elements of Integer and Single arrays read into Double arithmetic keep every digit.
    {"integer_elements_read_as_doubles_are_exact",
     "Function Mixed() As Double\n  Dim whole() As Integer = Array(16777217, -16777219)\n"
     "  Dim parts(1) As Single\n  parts(0) = 0.25\n  parts(1) = 0.5\n"
     "  Return (whole(0) + parts(0) - 16777200) * 100 + (whole(1) * parts(1) + 8388600)\n"
     "End Function\nPrint Str(Mixed())\n",
     "1715.5\n"},
    // Deep recursion holding objects in its arguments and locals gives them all back, and after
    // a caught stack overflow the calls go as deep again.
    {"recursion_gives_back_its_frames",
     "Class Item\nEnd Class\n"
     "Function Depth(n As Integer, keep As Item) As Integer\n  Dim mine As New Item\n"
     "  If n = 0 Then Return 0\n  Return Depth(n - 1, mine) + 1\nEnd Function\n"
     "Function Endless(n As Integer) As Integer\n  Return Endless(n + 1) + 1\nEnd Function\n"
     "Sub Run()\n  Print Str(Depth(3000, New Item))\n  Try\n    Call Endless(0)\n"
     "  Catch e As StackOverflowException\n    Print \"overflow\"\n  End Try\n"
     "  Print Str(Depth(3000, Nil))\nEnd Sub\nRun\n",
     "3000\noverflow\n3000\n"},
    // index checked.
    {"elements_of_local_arrays",
     "Function Fill(n As Integer) As Double\n"
     "  Dim values() As Double\n"
     "  Dim counts(2) As Integer\n"
     "  Dim total As Double\n"
     "  For i As Integer = 0 To n\n"
     "    Redim values(i)\n"
     "    values(i) = i * 0.5\n"
     "    counts(i Mod 3) = counts(i Mod 3) + 1\n"
     "    total = total + values(i)\n"
     "  Next\n"
     "  Print Str(Ubound(values)) + \" \" + Str(counts(0)) + Str(counts(1)) + Str(counts(2))\n"
     "  Try\n"
     "    values(n + 1) = 1\n"
     "  Catch e As OutOfBoundsException\n"
     "    Print e.Message\n"
     "  End Try\n"
     "  Try\n"
     "    total = total + values(-1)\n"
     "  Catch e As OutOfBoundsException\n"
     "    Print e.Message\n"
     "  End Try\n"
     "  Dim none() As Double\n"
     "  Try\n"
     "    none(0) = 2\n"
     "  Catch e As RuntimeException\n"
     "    Print e.Message\n"
     "  End Try\n"
     "  Return total\n"
     "End Function\n"
     "Print Str(Fill(4))\n",
     "4 221\n"
     "index 5 is outside the array (Ubound 4)\n"
     "index -1 is outside the array (Ubound 4)\n"
     "index 0 is outside the array (Ubound -1)\n"
     "5\n"},
    // An argument that fails leaves the object given before it to be let go, and the slots after it
    // (here holding the Integers of an earlier call) untouched.
    {"a_failing_argument_gives_back_those_before_it",
     "Class Item\n"
     "  Dim V As Integer\n"
     "End Class\n"
     "Function Pair(a As Item, b As Integer, c As Item) As Integer\n"
     "  Return b\n"
     "End Function\n"
     "Function Junk(a As Integer, b As Integer, c As Integer) As Integer\n"
     "  Dim d As Integer = 123456789\n"
     "  Dim e As Integer = 987654321\n"
     "  Return a + b + c + d + e\n"
     "End Function\n"
     "Sub Run()\n"
     "  Dim small() As Integer = Array(1)\n"
     "  Dim sum As Integer = Junk(111111111, 222222222, 333333333)\n"
     "  Try\n"
     "    sum = sum + Pair(New Item, small(5), New Item)\n"
     "  Catch e As OutOfBoundsException\n"
     "    Print \"caught \" + e.Message\n"
     "  End Try\n"
     "End Sub\n"
     "Run\n",
     "caught index 5 is outside the array (Ubound 0)\n"},
    {"while_do_exit_continue",
     "Dim i As Integer\nWhile i < 10\n  i = i + 1\n  If i Mod 2 = 0 Then Continue\n  If i > 6 Then "
     "Exit While\n  Print Str(i)\nWend\n"
     "Do\n  i = i - 1\nLoop Until i <= 2\nPrint Str(i)\nDo While i < 4\n  i = i + 1\nLoop\nPrint "
     "Str(i)\n"
     "For a As Integer = 1 To 3\n  For b As Integer = 1 To 3\n    If b = 2 Then Continue For\n    "
     "If a = 3 Then Exit For\n"
     "    Print Str(a) + Str(b)\n  Next\nNext\n",
     "1\n3\n5\n2\n4\n11\n13\n21\n23\n"},
    {"subs_functions_optional_and_overloads",
     "Function Area(w As Double, Optional h As Double = 2) As Double\n  Return w * h\nEnd "
     "Function\n"
     "Function Kind(v As Integer) As String\n  Return \"integer\"\nEnd Function\n"
     "Function Kind(v As String) As String\n  Return \"string\"\nEnd Function\n"
     "Sub Greet(name As String)\n  Print \"hello \" + name\n  Exit Sub\n  Print \"never\"\nEnd "
     "Sub\n"
     "Print Str(Area(3)) + \" \" + Str(Area(3, 3))\nPrint Kind(1) + \" \" + Kind(\"x\")\nGreet "
     "\"you\"\nGreet(\"me\")\n",
     "6 9\ninteger string\nhello you\nhello me\n"},
    {"recursion",
     "Function Fib(n As Integer) As Integer\n  If n < 2 Then Return n\n  Return Fib(n - 1) + Fib(n "
     "- 2)\nEnd Function\n"
     "Print Str(Fib(20))\n",
     "6765\n"},
    {"byref_writes_back",
     "Sub Swap(ByRef a As String, ByRef b As String)\n  Dim t As String = a\n  a = b\n  b = t\nEnd "
     "Sub\n"
     "Sub Bump(ByRef n As Integer)\n  n = n + 1\nEnd Sub\n"
     "Dim x As String = \"left\"\nDim y As String = \"right\"\nSwap x, y\nPrint x + \" \" + y\n"
     "Dim n As Integer = 1\nBump n\nBump(n)\nPrint Str(n)\n",
     "right left\n3\n"},
    {"sub_main_starts_a_program_of_declarations",
     "Sub Main()\n  Print \"from main\"\nEnd Sub\nConst kGreeting = \"hi\"\n", "from main\n"},
    {"globals_are_seen_by_methods",
     "Dim counter As Integer\nSub Tick()\n  counter = counter + 1\nEnd Sub\nTick\nTick\nPrint "
     "Str(counter)\n",
     "2\n"},
    {"constants",
     "Const kLimit = 10\nConst kName As String = \"q\"\nConst kHalf = kLimit / 20\nPrint "
     "Str(kLimit) + kName + Str(kHalf)\n",
     "10q0.5\n"},
    {"arrays",
     "Dim a(2) As Integer\na(0) = 5\na(2) = 7\nPrint Str(Ubound(a)) + \" \" + Str(a(0) + a(1) + "
     "a(2))\n"
     "Dim names() As String\nPrint Str(names.Ubound)\nnames.Append \"b\"\nnames.Insert 0, "
     "\"a\"\nnames.Append \"c\"\n"
     "names.Remove 1\nPrint Join(names, \",\")\nRedim a(4)\nPrint Str(Ubound(a)) + Str(a(0))\n"
     "Dim b() As Integer = Array(3, 1, 2)\nDim c() As Integer = b\nc(0) = 9\nPrint Str(b(0))\n"
     "Print Str(b.IndexOf(2)) + \" \" + Str(b.Pop) + \" \" + Str(b.Ubound)\n",
     "2 12\n-1\na,c\n45\n9\n2 2 1\n"},
    {"classes_methods_and_overrides",
     "Class Shape\n  Dim Name As String = \"shape\"\n  Function Area() As Double\n    Return 0\n  "
     "End Function\n"
     "  Function Describe() As String\n    Return Name + \" \" + Str(Area)\n  End Function\nEnd "
     "Class\n"
     "Class Square Inherits Shape\n  Dim Side As Double\n  Sub Constructor(s As Double)\n    Side "
     "= s\n    Name = \"square\"\n  End Sub\n"
     "  Function Area() As Double\n    Return Side * Side\n  End Function\nEnd Class\n"
     "Dim shapes() As Shape = Array(New Shape, New Square(3))\nFor Each s As Shape In shapes\n  "
     "Print s.Describe\nNext\n"
     "Print Str(shapes(1) IsA Square) + \" \" + Str(shapes(0) IsA Square) + \" \" + Str(shapes(0) "
     "Is shapes(0))\n",
     "shape 0\nsquare 9\nTrue False True\n"},
    // Names before one As share it, in a class, a module and a window as in a method: each
    // is a property of its own, with its own initial value or New object.
    {"properties_declared_several_to_a_line",
     "Class Box\n  Dim X, Y As Double\n  Dim Count, Limit As Integer = 5, Label As String\n"
     "  Dim A(2), B() As String\n  Property D1, D2 As New Dictionary\n"
     "  Shared Dim S1, S2 As String = \"s\"\nEnd Class\n"
     "Module Place\n  Dim MX, MY As Double = 0.5\nEnd Module\n"
     "Class Pane Inherits Window\n  Private Dim W1, W2 As Integer = 7\n"
     "  Function Sum() As Integer\n    Return W1 + W2\n  End Function\nEnd Class\n"
     "Dim b As New Box\nb.X = 1.5\nb.Y = 2.5\nb.Limit = 6\nb.D1.Value(\"k\") = 1\n"
     "Box.S2 = \"t\"\nMY = 2\n"
     "Print Str(b.X + b.Y) + \" \" + Str(b.Count) + Str(b.Limit) + \"[\" + b.Label + \"] \" + "
     "Str(UBound(b.A)) + Str(UBound(b.B)) + \" \" + Str(b.D1.Count) + Str(b.D2.Count) + \" \" + "
     "Box.S1 + Box.S2 + \" \" + Str(MX + MY)\n"
     "Dim w As New Pane\nPrint Str(w.Sum)\nw.Close\n",
     "4 56[] 2-1 10 st 2.5\n14\n"},
    {"super_calls",
     "Class A\n  Function Who() As String\n    Return \"A\"\n  End Function\nEnd Class\n"
     "Class B Inherits A\n  Function Who() As String\n    Return \"B>\" + Super.Who\n  End "
     "Function\nEnd Class\n"
     "Class C Inherits B\n  Sub Constructor()\n    Super.Constructor\n  End Sub\n  Function Who() "
     "As String\n    Return \"C>\" + Super.Who()\n  End Function\nEnd Class\n"
     "Dim x As A = New C\nPrint x.Who\n",
     "C>B>A\n"},
    {"objects_in_properties_and_nil",
     "Class Node\n  Dim Value As Integer\n  Dim NextNode As Node\nEnd Class\n"
     "Dim head As Node\nFor i As Integer = 1 To 3\n  Dim n As New Node\n  n.Value = i\n  "
     "n.NextNode = head\n  head = n\nNext\n"
     "Dim total As Integer\nDim p As Node = head\nWhile p <> Nil\n  total = total * 10 + p.Value\n "
     " p = p.NextNode\nWend\nPrint Str(total)\n",
     "321\n"},
    {"casts",
     "Class Animal\nEnd Class\nClass Dog Inherits Animal\n  Function Bark() As String\n    Return "
     "\"woof\"\n  End Function\nEnd Class\n"
     "Dim things() As Object = Array(New Dog, New MemoryBlock(1))\nPrint Dog(things(0)).Bark\nDim "
     "none As Object\nPrint Str(Dog(none) Is Nil)\n"
     "Try\n  Print Dog(things(1)).Bark\nCatch e As TypeMismatchException\n  Print \"not a "
     "dog\"\nEnd Try\n",
     "woof\nTrue\nnot a dog\n"},
    {"exceptions",
     "Class ParseError Inherits RuntimeException\nEnd Class\n"
     "Function Parse(s As String) As Integer\n  If s = \"\" Then\n    Dim e As New ParseError\n    "
     "e.Message = \"empty\"\n    Raise e\n  End If\n  Return Val(s)\nEnd Function\n"
     "Try\n  Print Str(Parse(\"12\"))\n  Print Str(Parse(\"\"))\n  Print \"not here\"\nCatch e As "
     "ParseError\n  Print \"parse: \" + e.Message\nFinally\n  Print \"finally\"\nEnd Try\n"
     "Try\n  Dim a(1) As Integer\n  a(2) = 1\nCatch e As NilObjectException\n  Print "
     "\"wrong\"\nCatch e As OutOfBoundsException\n  Print \"bounds\"\nEnd Try\n"
     "Try\n  Dim n As ParseError\n  Print n.Message\nCatch\n  Print \"anything\"\nEnd Try\n"
     "Try\n  Try\n    Raise New UnsupportedOperationException\n  Finally\n    Print \"inner "
     "finally\"\n  End Try\nCatch e As RuntimeException\n  Print Str(e IsA "
     "UnsupportedOperationException)\nEnd Try\n",
     "12\nparse: empty\nfinally\nbounds\nanything\ninner finally\nTrue\n"},
    {"text_library",
     "Print Str(Len(\"h\u00e9llo\")) + \" \" + Left(\"hello\", 2) + \" \" + Mid(\"hello\", 2, 3) + "
     "\" \" + Mid(\"hello\", 3) + \" \" + Right(\"hello\", 3)\n"
     "Print Str(InStr(\"Hello World\", \"WORLD\")) + \" \" + Str(InStr(5, \"abcabc\", \"b\")) + \" "
     "\" + Str(InStr(\"abc\", \"z\"))\n"
     "Print Replace(\"a-b-c\", \"-\", \"+\") + \" \" + ReplaceAll(\"a-b-c\", \"-\", \"+\") + \" "
     "[\" + Trim(\"  x  \") + \"]\"\n"
     "Print Uppercase(\"abc\") + Lowercase(\"DEF\") + \" \" + Chr(72) + Str(Asc(\"A\")) + \" \" + "
     "Hex(-1)\n"
     "Print Join(Split(\"1 2 3\"), \"+\") + \" \" + Str(Ubound(Split(\"\", \",\")))\n"
     "Print Str(Val(\"42abc\")) + \" \" + Str(Val(\"&h10\")) + \" \" + CStr(False) + \" \" + "
     "Str(CDbl(\"2.5\") * 2)\n",
     "5 he ell llo llo\n7 5 0\na+b-c a+b+c [x]\nABCdef H65 FFFFFFFF\n1+2+3 -1\n42 16 False 5\n"},
    {"format",
     "Print Format(1234.567, \"#,##0.00\") + \"|\" + Format(-1234.5, \"-#,##0.0\") + \"|\" + "
     "Format(3.7, \"#\")\n"
     "Print Format(0.5, \"0.00\") + \"|\" + Format(0.25, \"0%\") + \"|\" + Format(5, \"000\") + "
     "\"|\" + Format(-2, \"#;(#)\")\n",
     "1,234.57|-1,234.5|4\n0.50|25%|005|(2)\n"},
    // Val, CDbl and a Variant read the decimal number a text starts with, and nothing else
    // strtod would take: no hexadecimal "0x", no "inf" or "nan"
    {"texts_as_numbers",
     "Dim texts() As String = Array(\"12abc\", \" -2.5e1x\", \".5\", \"+3\", \"1e\", \"0x10\", "
     "\"inf\", \"nan\", \"Infinity\", \"-\", \"\")\n"
     "For Each t As String In texts\n"
     "  Dim v As Variant = t\n  Dim d As Double = v\n"
     "  Print t + \"|\" + Str(Val(t)) + \"|\" + Str(CDbl(t)) + \"|\" + Str(d) + \"|\" + "
     "Str(v.DoubleValue) + \"|\" + Str(v.IsNumeric)\n"
     "Next\n",
     "12abc|12|12|12|12|False\n -2.5e1x|-25|-25|-25|-25|False\n.5|0.5|0.5|0.5|0.5|True\n"
     "+3|3|3|3|3|True\n1e|1|1|1|1|False\n0x10|0|0|0|0|False\ninf|0|0|0|0|False\n"
     "nan|0|0|0|0|False\nInfinity|0|0|0|0|False\n-|0|0|0|0|False\n|0|0|0|0|False\n"},
    {"str_of_numbers",
     "Print Str(1.5) + \" \" + Str(1 / 3) + \" \" + Str(100.0) + \" \" + Str(-0.25) + \" \" + "
     "Str(1e20)\n"
     // seven significant digits, the half away from zero, of a Double, Single or Variant
     "Dim s As Single = 1234568.5\nDim v As Variant = -1234568.5\nDim t As String = v\n"
     "Print Str(1234568.5) + \" \" + CStr(2.0000005) + \" \" + Str(s) + \" \" + t + \" \" + "
     "Str(9999999.5) + \" \" + Str(CType(2.0000005, Single)) + \" \" + CStr(CType(0.12345675, "
     "Single))\n",
     "1.5 0.3333333 100 -0.25 1e+20\n1234569 2.000001 1234569 -1234569 1e+07 2.000001 0.1234568\n"},
    {"maths_library",
     "Print Str(Abs(-3)) + \" \" + Str(Abs(-2.5)) + \" \" + Str(Sqrt(16)) + \" \" + Str(Pow(2, "
     "10)) + \" \" + Str(Floor(-1.5)) + \" \" + Str(Ceil(1.2))\n"
     "Print Str(Round(2.5)) + Str(Round(-2.5)) + Str(Round(-0.4)) + \" \" + Str(Min(3, 1, 2)) + \" "
     "\" + Str(Max(1.5, 2)) + \" \" + "
     "Format(ATan2(1, 1) * 4, \"0.00000\") + \" \" + Format(Exp(Log(5)), \"0.0\")\n"
     "Dim r As Double = Rnd\nPrint Str(r >= 0 And r < 1) + \" \" + Str(Microseconds > 0) + \" \" + "
     "Str(Cos(0) + Sin(0) + Tan(0) + ATan(0))\n",
     "3 2.5 4 1024 -2 2\n3-30 1 2 3.14159 5.0\nTrue True 1\n"},
    {"encodings",
     "Dim s As String = \"\u00e9t\u00e9\"\nDim r As String = ConvertEncoding(s, "
     "Encodings.MacRoman)\n"
     "Print Str(LenB(s)) + \" \" + Str(LenB(r)) + \" \" + Str(Asc(Left(r, 1)))\n"
     "Print ConvertEncoding(r, Encodings.UTF8) + \" \" + Str(DefineEncoding(r, "
     "Encodings.MacRoman).Encoding = Encodings.MacRoman)\n",
     "5 3 142\n\u00e9t\u00e9 True\n"},
    {"each_encoding_converts_both_ways",
     "Dim names() As String = Split(\"WindowsLatin1 ISOLatin1 UTF16BE UTF16LE UTF32 UTF32BE "
     "UTF32LE\")\n"
     "Dim codes() As Integer = Array(Encodings.WindowsLatin1, Encodings.ISOLatin1, "
     "Encodings.UTF16BE, Encodings.UTF16LE, Encodings.UTF32, Encodings.UTF32BE, "
     "Encodings.UTF32LE)\n"
     "For i As Integer = 0 To Ubound(codes)\n"
     "  Dim t As String = ConvertEncoding(\"\u00e9\u20ac\", codes(i))\n"
     "  Print names(i) + \" \" + Str(LenB(t)) + \" \" + Str(AscB(t)) + \" \" + "
     "Str(AscB(MidB(t, 2))) + \" \" + ConvertEncoding(t, Encodings.UTF8) + \" \" + "
     "Str(Encoding(t) = codes(i))\n"
     "Next\n",
     "WindowsLatin1 2 233 128 \u00e9\u20ac True\nISOLatin1 2 233 63 \u00e9? True\n"
     "UTF16BE 4 0 233 \u00e9\u20ac True\nUTF16LE 4 233 0 \u00e9\u20ac True\n"
     "UTF32 8 233 0 \u00e9\u20ac True\nUTF32BE 8 0 0 \u00e9\u20ac True\n"
     "UTF32LE 8 233 0 \u00e9\u20ac True\n"},
    {"utf16_is_in_the_machines_byte_order",
     "Dim u As String = ConvertEncoding(\"A\u00e9\", Encodings.UTF16)\n"
     "Print Str(LenB(u)) + \" \" + Str(AscB(u)) + \" \" + Str(AscB(MidB(u, 2, 1))) + \" \" + "
     "Str(AscB(MidB(u, 3))) + \" \" + "
     "ConvertEncoding(u, Encodings.UTF8)\n",
     "4 65 0 233 A\u00e9\n"},
    {"memory_blocks",
     "Dim m As New MemoryBlock(16)\nm.Long(0) = -2\nm.UInt32(4) = &hFFFFFFFF\nm.DoubleValue(8) = "
     "2.5\n"
     "Print Str(m.Size) + \" \" + Str(m.Long(0)) + \" \" + Str(m.Byte(0)) + \" \" + "
     "Str(m.UShort(0)) + \" \" + Str(m.Short(0)) + \" \" + Str(m.DoubleValue(8))\n"
     "m.SingleValue(0) = 0.5\nPrint Str(m.SingleValue(0)) + \" \" + Str(m.Byte(3))\n"
     "m.LittleEndian = False\nm.Short(0) = 258\nPrint Str(m.Byte(0)) + \" \" + Str(m.Byte(1)) + \" "
     "\" + Str(m.LittleEndian)\n"
     "m.StringValue(0, 3) = \"abc\"\nPrint m.StringValue(0, 3)\n"
     "Try\n  m.Long(13) = 1\nCatch e As OutOfBoundsException\n  Print \"outside\"\nEnd Try\n",
     "16 -2 254 65534 -2 2.5\n0.5 63\n1 2 False\nabc\noutside\n"},
    {"folder_items",
     "Dim dir As FolderItem = SpecialFolder.Temporary.Child(\"qvr-lang-test-\" + Str(Ticks))\n"
     "dir.CreateAsFolder\nPrint Str(dir.Exists) + \" \" + Str(dir.Directory) + \" \" + "
     "Str(dir.Parent.ShellPath = SpecialFolder.Temporary.ShellPath)\n"
     "Dim f As FolderItem = GetFolderItem(dir.ShellPath + \"/none.txt\")\nPrint f.Name + \" \" + "
     "Str(f.Exists) + \" \" + Str(f.Length)\n"
     "dir.Delete\nPrint Str(dir.Exists)\n",
     "True True True\nnone.txt False 0\nFalse\n"},
    {"command_line_arguments", "Print Str(Ubound(Args))\n", "-1\n"},
    {"print_alone_prints_an_empty_line", "Print\nPrint \"x\"\n", "\nx\n"},
    // Giving back the head of a long chain ends every link without a native call per link.
    {"a_long_chain_of_objects_is_given_back",
     "Class Node\n  Dim NextNode As Node\nEnd Class\nSub Build()\n  Dim head As Node\n"
     "  For i As Integer = 1 To 200000\n    Dim n As New Node\n    n.NextNode = head\n"
     "    head = n\n  Next\nEnd Sub\nBuild\nPrint \"given back\"\n",
     "given back\n"},
    // An object whose last reference goes while its own method runs lives until it returns.
    {"an_object_let_go_in_its_own_method_lives_until_the_method_returns",
     "Class Node\n  Dim Value As Integer\n  Dim Name As String\n"
     "  Function Drop() As String\n    keeper = Nil\n    Value = Value + 1\n"
     "    Return Name + Str(Value)\n  End Function\nEnd Class\n"
     "Dim keeper As Node\nkeeper = New Node\nkeeper.Value = 41\nkeeper.Name = \"n\"\n"
     "Dim w As New WeakRef(keeper)\nPrint keeper.Drop\nPrint Str(w.Value Is Nil)\n",
     "n42\nTrue\n"},
    // A link to itself keeps an object alive after the program lets it go (a cycle); the
    // program's end gives it back.
    {"an_object_linked_to_itself_lives_until_the_program_ends",
     "Class Node\n  Dim NextNode As Node\nEnd Class\n"
     "Dim n As New Node\nn.NextNode = n\nDim w As New WeakRef(n)\nn = Nil\n"
     "Print Str(w.Value Is Nil)\nDim again As Node = Node(w.Value)\n"
     "Print Str(again.NextNode Is again)\nagain.NextNode = Nil\nagain = Nil\n"
     "Print Str(w.Value Is Nil)\n",
     "False\nTrue\nTrue\n"},
    // Nil in the middle of a chain of properties: what hung behind it goes at once, and a use
    // through it names the property used on Nil.
    {"nil_in_a_chain_of_properties",
     "Class Node\n  Dim Value As Integer\n  Dim NextNode As Node\nEnd Class\n"
     "Dim a As New Node\na.NextNode = New Node\na.NextNode.NextNode = New Node\n"
     "a.NextNode.NextNode.Value = 3\nDim w As New WeakRef(a.NextNode.NextNode)\n"
     "Print Str(a.NextNode.NextNode.Value)\na.NextNode = Nil\nPrint Str(w.Value Is Nil)\n"
     "Try\n  a.NextNode.Value = 1\nCatch e As NilObjectException\n  Print e.Message\nEnd Try\n"
     "Try\n  Print Str(a.NextNode.NextNode.Value)\nCatch e As NilObjectException\n"
     "  Print e.Message\nEnd Try\n",
     "3\nTrue\nproperty Value was used on Nil\nproperty NextNode was used on Nil\n"},
    // Instances made where others have just died start with every property empty.
    {"instances_made_after_others_died_start_empty",
     "Class Box\n  Dim N As Integer\n  Dim D As Double\n  Dim S As String\n  Dim O As Box\n"
     "  Dim A() As Integer\nEnd Class\n"
     "Sub Fill()\n  Dim all() As Box\n  For i As Integer = 1 To 100\n    Dim b As New Box\n"
     "    b.N = i\n    b.D = i * 0.5\n    b.S = \"x\" + Str(i)\n    b.O = New Box\n"
     "    b.A.Append i\n    all.Append b\n  Next\nEnd Sub\n"
     "Fill\nDim clean As Integer\nFor i As Integer = 1 To 100\n  Dim b As New Box\n"
     "  If b.N = 0 And b.D = 0 And b.S = \"\" And b.O Is Nil And Ubound(b.A) = -1 Then\n"
     "    clean = clean + 1\n  End If\nNext\nPrint Str(clean)\n",
     "100\n"},
    // Objects kept in an array or a dictionary live while it holds them.
    {"objects_in_arrays_and_dictionaries_live_while_held",
     "Class Item\n  Dim Name As String\nEnd Class\n"
     "Dim d As New Dictionary\nDim first As New Item\nfirst.Name = \"one\"\n"
     "Dim w1 As New WeakRef(first)\nd.Value(\"a\") = first\nfirst = Nil\n"
     "Dim held As Item = d.Value(\"a\")\nPrint Str(w1.Value Is Nil) + \" \" + held.Name\n"
     "held = Nil\nd.Remove \"a\"\nPrint Str(w1.Value Is Nil)\n"
     "Dim items() As Item\nDim watch() As WeakRef\nFor i As Integer = 0 To 2\n"
     "  Dim it As New Item\n  it.Name = Str(i)\n  items.Append it\n"
     "  watch.Append New WeakRef(it)\n  it = Nil\nNext\nRedim items(0)\n"
     "Print Str(watch(0).Value Is Nil) + Str(watch(1).Value Is Nil) + "
     "Str(watch(2).Value Is Nil)\nitems(0) = Nil\nPrint Str(watch(0).Value Is Nil)\n",
     "False one\nTrue\nFalseTrueTrue\nTrue\n"},
    // The handler and the WeakRefs of an object that died do not pass to objects made after
    // it (in the memory it had, as like as not).
    {"handlers_and_weak_refs_die_with_their_object",
     "Class Source\n  New Event Tick(n As Integer) As Integer\n"
     "  Function Go(n As Integer) As Integer\n    Return RaiseEvent Tick(n)\n  End Function\n"
     "End Class\n"
     "Function Loud(s As Source, n As Integer) As Integer\n  Return n * 100\nEnd Function\n"
     "Dim s As New Source\nAddHandler s.Tick, AddressOf Loud\nDim w As New WeakRef(s)\n"
     "Print Str(s.Go(2))\ns = Nil\nDim quiet As Integer\nDim empty As Integer\n"
     "For i As Integer = 1 To 50\n  Dim t As New Source\n  If t.Go(2) = 0 Then quiet = quiet + 1\n"
     "  t = Nil\nNext\nPrint Str(quiet) + \" \" + Str(w.Value Is Nil)\n",
     "200\n50 True\n"},
    // Only the branch whose condition holds for the target takes part; inside a branch that
    // takes no part, even an unknown constant is not read.
    {"conditional_lines_follow_the_target",
     "#If TargetMacOS And Not TargetWin32 Then\n  Print \"mac\"\n  #If TargetPPC\n"
     "    Print \"ppc\"\n  #ElseIf TargetX86 Then\n    Print \"x86\"\n  #Else\n"
     "    Print \"other\"\n  #EndIf\n#Else\n  Print \"not mac\"\n  #If Unknown\n  #EndIf\n"
     "#EndIf\n#If RBVersion >= 2008 Or (Target64Bit Xor True) // new enough\nPrint \"new\"\n"
     "#End If\n#If False\nThis line is not host code at all\n#EndIf\n"
     "#pragma DisableBackgroundTasks\nPrint \"done\"\n",
     "mac\nx86\nnew\ndone\n"},
    // Public members of a module are globals; Protected ones are reached through the module's
    // name; inside the module every member is reached by its name alone.
    {"modules_and_the_access_of_their_members",
     R"(Module Geometry
  Const kScale = 2
  Protected Const kHidden = 7
  Dim Count As Integer = 3
  Private Secret As String = "abc"
  Function Twice(n As Integer) As Integer
    Count = Count + 1
    Return n * kScale
  End Function
  Protected Function Area(w As Integer, h As Integer) As Integer
    Return w * h + Len(Secret) + Hidden()
  End Function
  Private Function Hidden() As Integer
    Return 100
  End Function
End Module
Global Function Outside() As String
  Return "global"
End Function
Print Str(Twice(4)) + " " + Str(Geometry.Twice(5)) + " " + Str(Count) + " " + Str(Geometry.Count)
Geometry.Count = 20
Print Str(Count) + " " + Str(Geometry.Area(2, 3)) + " " + Str(kScale + Geometry.kHidden)
Print Outside
)",
     "8 10 5 5\n20 109 9\nglobal\n"},
    // AddressOf a method with several versions takes the one of the delegate type it is given
    // to: assigned, passed, of an object; AddHandler the one that takes what the event gives.
    {"address_of_picks_the_version_its_delegate_takes",
     R"(Delegate Function Transform(n As Integer) As Integer
Delegate Function Mapping(s As String) As String
Delegate Sub TakesInteger(n As Integer)
Delegate Sub TakesString(s As String)
Function Twice(n As Integer) As Integer
  Return n * 2
End Function
Function Twice(s As String) As String
  Return s + s
End Function
Sub Twice(msg As String, times As Integer)
End Sub
Sub Apply(m As Mapping)
  Print "Mapping " + m.Invoke("ab")
End Sub
Class Counter
  Dim Total As Integer
  Sub Add(n As Integer)
    Total = Total + n
  End Sub
  Sub Add(s As String)
    Total = Total + Len(s)
  End Sub
  New Event Progress(percent As Integer)
  Sub Run()
    RaiseEvent Progress(50)
  End Sub
End Class
Sub OnProgress(c As Counter, percent As Integer)
  Print "progress " + Str(percent)
End Sub
Sub OnProgress(c As Counter, label As String)
  Print "label " + label
End Sub
Sub OnTick(t As Timer)
  Print "tick"
End Sub
Sub OnTick(t As Timer, extra As Integer)
End Sub
Dim t As Transform = AddressOf Twice
Dim m As Mapping
m = AddressOf Twice
Print Str(t.Invoke(4)) + " " + m.Invoke("xy") + " " + Str(m IsA Mapping) + Str(m IsA Transform)
Apply(AddressOf Twice)
Dim c As New Counter
Dim a As TakesInteger = AddressOf c.Add
Dim b As TakesString = AddressOf c.Add
a.Invoke(3)
b.Invoke("four")
Print Str(c.Total)
AddHandler c.Progress, AddressOf OnProgress
c.Run
Dim timer As New Timer
AddHandler timer.Action, AddressOf OnTick
timer.Period = 10
timer.Mode = Timer.ModeSingle
WindowServer.Run 0.05
)",
     "8 xyxy TrueFalse\nMapping abab\n7\nprogress 50\ntick\n"},
    // An interface takes in others with Implements: a class implementing it has their methods
    // too, its objects are of each of them, and their methods are called through it.
    {"interfaces_that_take_in_others",
     R"(Interface Named
  Function Name() As String
End Interface
Interface Shape Implements Named
  Function Area() As Double
End Interface
Interface Solid
  Implements Shape
  Function Volume() As Double
End Interface
Class Square Implements Shape
  Function Area() As Double
    Return 4
  End Function
  Function Name() As String
    Return "square"
  End Function
End Class
Class Cube Implements Solid
  Function Area() As Double
    Return 24
  End Function
  Function Name() As String
    Return "cube"
  End Function
  Function Volume() As Double
    Return 8
  End Function
End Class
Sub Describe(n As Named)
  Print n.Name + ": named " + Str(n IsA Named)
End Sub
Dim s As Shape = New Square
Describe(s)
Print s.Name + " " + Str(s.Area)
Dim c As New Cube
Dim o As Object = c
Print Str(o IsA Named) + " " + Str(o IsA Shape) + " " + Str(o IsA Solid)
Dim n As Named = Named(o)
Dim sh As Shape = Solid(o)
Print n.Name + " " + Str(sh.Area) + " " + Solid(o).Name + " " + Str(Solid(o).Volume)
Print Str(New Square IsA Solid)
)",
     "square: named True\nsquare 4\nTrue True True\ncube 24 cube 8\nFalse\n"},
    // A Private member of a class is named by the class's own code (on any instance of it), a
    // Protected one by the code of its subclasses too; versions of a method the caller may
    // not name take no part in the choice.
    {"class_members_reached_within_their_access",
     R"(Class Account
  Private mBalance As Integer
  Protected Shared Opened As Integer
  Private Const kFee = 2
  Protected Sub Constructor(start As Integer)
    mBalance = start
    Opened = Opened + 1
  End Sub
  Shared Function Open(start As Integer) As Account
    Return New Account(start)
  End Function
  Function Balance() As Integer
    Return mBalance
  End Function
  Sub Take(other As Account)
    mBalance = mBalance + other.mBalance - kFee
    other.mBalance = 0
  End Sub
  Protected Function Audit() As String
    Return "audit " + Str(Me.mBalance)
  End Function
  Private Function Note(n As Integer) As String
    Return "Integer " + Str(n)
  End Function
  Function Note(d As Double) As String
    Return "Double " + Str(d)
  End Function
  Function Noted() As String
    Return Note(5)
  End Function
  Protected Property Level As Integer
    Get
      Return mBalance \ 10
    End Get
  End Property
End Class
Class Savings Inherits Account
  Sub Constructor(start As Integer)
    Super.Constructor(start)
  End Sub
  Function Report(other As Savings) As String
    Return Audit() + " level " + Str(Level) + "/" + Str(other.Level) + " opened " + _
      Str(Account.Opened)
  End Function
End Class
Dim a As Account = Account.Open(50)
Dim b As Account = Account.Open(30)
a.Take(b)
Print Str(a.Balance) + " " + Str(b.Balance)
Print a.Note(5) + ", inside: " + a.Noted
Dim s As New Savings(120)
Print s.Report(New Savings(40))
)",
     "78 0\nDouble 5, inside: Integer 5\naudit 120 level 12/4 opened 4\n"},
    // A Private enumeration or delegate type of a class is named by the class's own code, a
    // Protected one by its subclasses' too, alone or with the class's name.
    {"class_types_reached_within_their_access",
     R"(Class Pen
  Private Enum Tip
    Fine
    Broad
  End Enum
  Protected Enum Ink
    Blue = 3
    Black
  End Enum
  Private Delegate Function Stroke(width As Integer) As Integer
  Protected Delegate Sub Notify(msg As String)
  Private mTip As Tip = Tip.Broad
  Function Wide(w As Integer) As Integer
    Return w * 2
  End Function
  Function Describe() As String
    Dim s As Stroke = AddressOf Wide
    Dim k As Pen.Tip = CType(0, Pen.Tip)
    Return Str(Integer(mTip)) + Str(Integer(k)) + " " + Str(s.Invoke(4))
  End Function
End Class
Class Marker Inherits Pen
  Sub Say(msg As String)
    Print "marker " + msg
  End Sub
  Function Colour() As String
    Dim i As Ink = Ink.Black
    Dim n As Notify = AddressOf Say
    n.Invoke("says " + Str(Integer(i)) + " " + Str(Integer(Pen.Ink.Blue)))
    Return Describe
  End Function
End Class
Dim m As New Marker
Print m.Colour
)",
     "marker says 4 3\n10 8\n"},
    // A module's Public enumeration is named alone or with the module, a Protected one with it
    // outside the module, a Private one (a delegate type too) only inside it, its classes' code
    // included.
    {"module_types_within_their_access",
     R"(Module Shapes
  Protected Enum Kind
    Square
    Circle
  End Enum
  Private Enum Secret
    Hidden
    Kept
  End Enum
  Enum Open
    Wide
  End Enum
  Private Delegate Function Pass(n As Integer) As Integer
  Class Box
    Function Pick() As Kind
      Dim s As Secret = Secret.Kept
      Return Kind(Integer(s))
    End Function
  End Class
  Function Show(k As Kind) As String
    Dim p As Pass = AddressOf Same
    Return Str(Integer(k)) + Str(Integer(Secret.Kept)) + Str(p.Invoke(7))
  End Function
  Function Same(n As Integer) As Integer
    Return n
  End Function
End Module
Dim k As Shapes.Kind = Shapes.Kind.Circle
Dim o As Open = Open.Wide
Print Shapes.Show(k) + " " + Str(Integer(New Shapes.Box().Pick)) + " " + Str(Integer(Shapes.Open.Wide))
)",
     "117 1 0\n"},
    // Classes and interfaces written inside a module: a Public one is named alone and as
    // Module.Name (a type, New, IsA, a cast, its Shared members read, assigned and called); a
    // Protected one as Module.Name outside the module, a Private one only inside it, where it
    // comes before a global class of its name. A base class may be written after its subclass.
    {"classes_inside_modules",
     R"(Module Shapes
  Class Circle
    Shared Count As Integer
    Dim Radius As Double
    Sub Constructor(r As Double)
      Radius = r
      Count = Count + 1
    End Sub
    Shared Function Unit() As Circle
      Return New Circle(1)
    End Function
    Function Describe() As String
      Dim h As New Helper
      Return h.Label("circle " + Str(Radius))
    End Function
  End Class
  Protected Class Square Inherits Figure
    Function Describe() As String
      Return "square"
    End Function
  End Class
  Private Class Helper
    Function Label(s As String) As String
      Return "<" + s + ">"
    End Function
  End Class
  Protected Interface Named
    Function Name() As String
  End Interface
  Class Figure
  End Class
  Function Make() As Square
    Return New Square
  End Function
End Module
Class Helper
  Function Label(s As String) As String
    Return "global " + s
  End Function
End Class
Class Tag Implements Shapes.Named
  Function Name() As String
    Return "tag"
  End Function
End Class
Dim c As New Circle(2)
Dim d As Shapes.Circle = New Shapes.Circle(3)
Print c.Describe + " " + d.Describe + " " + Str(Shapes.Circle.Count) + " " + Str(Circle.Count)
Print Shapes.Circle.Unit.Describe + " " + New Helper().Label("x")
Dim s As Shapes.Square = Shapes.Make
Dim f As Shapes.Figure = s
Print s.Describe + " " + Str(f IsA Shapes.Square) + " " + Str(Shapes.Square(f) Is s)
Dim n As Shapes.Named = New Tag
Shapes.Circle.Count = 7
Print n.Name + " " + Str(Circle.Count)
)",
     "<circle 2> <circle 3> 2 2\n<circle 1> global x\nsquare True True\ntag 7\n"},
    // Versions of a method differ in their parameters: in their types, or in one taking the
    // assigned value; a Shared one is a version too, chosen among the others by the class's code
    // and through an instance (which it does not use: Nil will do). A subclass's method with
    // the parameters of its base class's overrides it.
    {"versions_of_a_method_and_overrides",
     R"(Class Shape
  Function Describe() As String
    Return "shape"
  End Function
  Function Describe(prefix As String) As String
    Return prefix + Describe() + "/" + Describe(1) + "/" + Me.Describe
  End Function
  Shared Function Describe(times As Integer) As String
    Return "shared " + Str(times)
  End Function
  Sub Label(Assigns text As String)
    Print "assigned " + text
  End Sub
  Sub Label(text As String)
    Print "called " + text
  End Sub
End Class
Class Square Inherits Shape
  Function Describe() As String
    Return "square"
  End Function
End Class
Dim s As Shape = New Square
Print s.Describe + " " + s.Describe("a ") + " " + Shape.Describe(2) + " " + s.Describe(3)
s.Label = "x"
s.Label "y"
Dim none As Shape
Print none.Describe(4)
)",
     "square a square/shared 1/square shared 2 shared 3\nassigned x\ncalled y\nshared 4\n"},
    // Reading a computed property runs its Get, assigning it its Set, on the object named;
    // a Shared one, and one of a module, belong to no instance.
    {"computed_properties_run_their_get_and_set",
     R"(Class Temperature
  Private mCelsius As Double
  Shared Made As Integer
  Property Celsius As Double
    Get
      Return mCelsius
    End Get
    Set(v As Double)
      mCelsius = v
    End Set
  End Property
  Property Fahrenheit As Double
    Set
      Celsius = (value - 32) * 5 / 9
    End Set
    Get
      Return Celsius * 9 / 5 + 32
    End Get
  End Property
  Property Label As String
    Get
      Return Str(Me.Celsius) + "C"
    End Get
  End Property
  Shared Property Count As Integer
    Get
      Return Made
    End Get
    Set(n As Integer)
      Made = n * 10
    End Set
  End Property
End Class
Module Settings
  Private mLevel As Integer = 1
  Property Level As Integer
    Get
      Return mLevel
    End Get
    Set(v As Integer)
      mLevel = v + 100
    End Set
  End Property
End Module
Dim t As New Temperature
Dim u As New Temperature
t.Fahrenheit = 212
u.Celsius = -40
Print Str(t.Celsius) + " " + Str(t.Fahrenheit) + " " + t.Label + " " + Str(u.Fahrenheit)
Temperature.Count = 2
Print Str(Temperature.Count) + " " + Str(t.Count)
Print Str(Level)
Level = 5
Print Str(Settings.Level)
Settings.Level = 6
Print Str(Level)
Dim n As Temperature
Try
  Print n.Label
Catch e As NilObjectException
  Print e.Message
End Try
)",
     "100 212 100C -40\n20 20\n1\n105\n106\nproperty Label was used on Nil\n"},
    // RaiseEvent runs the implementation of the subclass nearest the defining class; an event
    // nobody implements gives its type's default value; a class that implements an event may
    // define it again for its own subclasses.
    {"events_defined_by_a_class_and_raised",
     R"(Class Downloader
  New Event Progress(percent As Integer)
  New Event CancelRequested() As Boolean
  New Event Named(ByRef label As String) As String
  Sub Run()
    For p As Integer = 50 To 100 Step 50
      RaiseEvent Progress(p)
      If RaiseEvent CancelRequested() Then
        Print "cancelled at " + Str(p)
        Return
      End If
    Next
    Dim label As String = "x"
    Print "named [" + RaiseEvent Named(label) + "] " + label
  End Sub
End Class
Class Quiet Inherits Downloader
End Class
Class Loud Inherits Downloader
  Event Progress(percent As Integer)
    Print "progress " + Str(percent)
  End Event
  Event Named(ByRef label As String) As String
    label = "changed"
    Return "loud"
  End Event
End Class
Class Impatient Inherits Loud
  Event CancelRequested() As Boolean
    Return True
  End Event
End Class
Class Base
  New Event Changed(n As Integer) As Integer
  Function Fire(n As Integer) As Integer
    Return RaiseEvent Changed(n)
  End Function
End Class
Class Middle Inherits Base
  New Event Changed(n As Integer) As Integer
  Event Changed(n As Integer) As Integer
    Return RaiseEvent Changed(n * 10) + 1
  End Event
End Class
Class Leaf Inherits Middle
  Event Changed(n As Integer) As Integer
    Return n + 5
  End Event
End Class
Dim d As Downloader = New Quiet
d.Run
d = New Loud
d.Run
d = New Impatient
d.Run
Dim b As Base = New Leaf
Print Str(b.Fire(2))
b = New Middle
Print Str(b.Fire(2))
)",
     "named [] x\nprogress 50\nprogress 100\nnamed [loud] changed\nprogress 50\n"
     "cancelled at 50\n26\n1\n"},
    // An object is passed, kept and called as any interface its class (or a base class)
    // implements; the call runs the method of the object's own class.
    {"interfaces_and_the_classes_that_implement_them",
     R"(Interface Shape
  Function Area() As Double
  Sub Scale(by As Double)
End Interface
Interface Named
  Function Name() As String
  End Function
End Interface
Class Base
  Function Name() As String
    Return "base"
  End Function
End Class
Class Square Inherits Base Implements Shape, Named
  Side As Double = 2
  Function Area() As Double
    Return Side * Side
  End Function
  Sub Scale(by As Double)
    Side = Side * by
  End Sub
End Class
Class BigSquare Inherits Square
  Function Name() As String
    Return "big"
  End Function
End Class
Class Circle
  Implements Shape
  R As Double = 1
  Function Area() As Double
    Return 3 * R * R
  End Function
  Sub Scale(by As Double)
    R = R * by
  End Sub
End Class
Delegate Function Measure() As Double
Function Total(shapes() As Shape) As Double
  Dim t As Double
  For Each s As Shape In shapes
    t = t + s.Area
  Next
  Return t
End Function
Dim shapes() As Shape
shapes.Append New Square
shapes.Append New Circle
Dim b As New BigSquare
shapes.Append b
shapes(1).Scale 2
Print Str(Total(shapes))
Dim n As Named = b
Print n.Name + " " + Str(b IsA Named) + " " + Str(shapes(1) IsA Named) + " " + Str(shapes(1) IsA Circle)
Dim o As Object = shapes(0)
If o IsA Shape Then Print Str(Shape(o).Area)
Dim c As Circle = Circle(shapes(1))
Print Str(c.R)
Dim m As Measure = AddressOf shapes(0).Area
Print Str(m.Invoke)
n = Nil
Try
  Print n.Name
Catch e As NilObjectException
  Print "Nil"
End Try
)",
     "20\nbig True False True\n4\n2\n4\nNil\n"},
    // AddressOf makes a delegate of a global, module or Shared method, or of an object's
    // method bound to that object (the object's own class gives the method); Invoke, or the
    // delegate called by itself, runs it.
    {"delegates_refer_to_methods_and_invoke_them",
     R"(Delegate Function Transform(n As Integer) As Integer
Delegate Sub Notify(msg As String)
Module Maths
  Function Twice(n As Integer) As Integer
    Return n * 2
  End Function
  Protected Function Square(n As Integer) As Integer
    Return n * n
  End Function
End Module
Function AddOne(n As Integer) As Integer
  Return n + 1
End Function
Class Counter
  Total As Integer
  Delegate Sub Stepper(by As Integer)
  Function Add(n As Integer) As Integer
    Total = Total + n
    Return Total
  End Function
  Sub Bump(by As Integer)
    Call Add(by)
  End Sub
  Function Adder() As Transform
    Return AddressOf Add
  End Function
  Function Bumper() As Stepper
    Return AddressOf Bump
  End Function
  Shared Function Negate(n As Integer) As Integer
    Return -n
  End Function
End Class
Class Loud Inherits Counter
  Function Add(n As Integer) As Integer
    Total = Total + n * 100
    Return Total
  End Function
End Class
Sub Say(msg As String)
  Print "say " + msg
End Sub
Function Apply(f As Transform, n As Integer) As Integer
  Return f.Invoke(n)
End Function
Dim fs() As Transform
fs.Append AddressOf AddOne
fs.Append AddressOf Twice
fs.Append AddressOf Maths.Square
fs.Append AddressOf Counter.Negate
Dim c As New Counter
fs.Append AddressOf c.Add
fs.Append c.Adder
Dim l As Counter = New Loud
fs.Append AddressOf l.Add
For Each f As Transform In fs
  Print Str(f.Invoke(3)) + " " + Str(Apply(f, 4)) + " " + Str(f(1))
Next
Dim n As Notify = AddressOf Say
n.Invoke "hi"
n("there")
Print Str(n IsA Notify) + " " + Str(n IsA Transform)
Dim s As Counter.Stepper = c.Bumper
s.Invoke 1000
Print Str(c.Total)
Dim none As Transform
Try
  Call none.Invoke(1)
Catch e As NilObjectException
  Print e.Message
End Try
c = Nil
Print Str(fs(4).Invoke(0))
)",
     "4 5 2\n6 8 2\n9 16 1\n-3 -4 -1\n3 7 8\n11 15 16\n300 700 800\nsay hi\nsay there\n"
     "True False\n1016\na Nil Transform was invoked\n1016\n"},
    // ParamArray takes the rest of the arguments as an array (or an array as it is); Extends
    // makes a method a member of its first argument's type; Assigns takes the value on the
    // right of `=`.
    {"paramarray_extends_and_assigns_parameters",
     R"(Function Sum(label As String, ParamArray values As Double) As String
  Dim t As Double
  For Each v As Double In values
    t = t + v
  Next
  Return label + Str(t) + "/" + Str(values.Ubound + 1)
End Function
Module Extras
  Function Shout(Extends s As String, times As Integer = 1) As String
    Dim r As String
    For i As Integer = 1 To times
      r = r + Uppercase(s) + "!"
    Next
    Return r
  End Function
  Function Doubled(Extends n As Integer) As Integer
    Return n * 2
  End Function
  Sub Grow(Extends ByRef items() As Integer, n As Integer)
    items.Append n
  End Sub
  Function Describe(Extends p As Pet) As String
    Return "pet " + p.Name
  End Function
  Private mName As String
  Sub Name(Assigns v As String)
    mName = "<" + v + ">"
  End Sub
  Function Name() As String
    Return mName
  End Function
End Module
Class Pet
  Name As String = "rex"
  Function Kind() As String
    Return "dog"
  End Function
End Class
Function Kind(Extends p As Pet) As String
  Return "a class's own method comes first"
End Function
Class Grid
  Cells(9) As String
  Sub Cell(index As Integer, Assigns v As String)
    Cells(index) = v
  End Sub
  Function Cell(index As Integer) As String
    Return Cells(index)
  End Function
  Sub Fill(Assigns v As String)
    For i As Integer = 0 To 9
      Cell(i) = v
    Next
  End Sub
End Class
Sub Tag(Extends ByRef s As String, Assigns suffix As String)
  s = s + "#" + suffix
End Sub
Dim xs() As Double = Array(1.0, 2.0)
Print Sum("a") + " " + Sum("b", 1, 2.5, 3) + " " + Sum("c", xs)
Dim s As String = "hi"
Print s.Shout + " " + s.Shout(2) + " " + "yo".Shout
Dim n As Integer = 21
Print Str(n.Doubled) + " " + Str(n.Doubled.Doubled)
Dim ns() As Integer
ns.Grow 5
ns.Grow(6)
Dim p As New Pet
Print Str(ns.Ubound) + " " + Str(ns(1)) + " " + p.Describe + " " + p.Kind
Dim g As New Grid
g.Fill = "."
g.Cell(3) = "x"
Extras.Name = "a"
Print g.Cell(3) + g.Cell(4) + " " + Name
Name = "b"
s.Tag = "1"
Print Extras.Name + " " + s
)",
     "a0/0 b6.5/3 c3/2\nHI! HI!HI! YO!\n42 84\n1 6 pet rex dog\nx. <a>\n<b> hi#1\n"},
    // A handler added to one object's event runs before its class's implementation, with the
    // object first; a method of an object stays bound to it; the last added takes the place,
    // and RemoveHandler takes out only the same method of the same object.
    {"handlers_added_to_events_a_class_defines",
     R"(Class Source
  New Event Tick(n As Integer) As Integer
  Function Go(n As Integer) As Integer
    Return RaiseEvent Tick(n)
  End Function
End Class
Class Impl Inherits Source
  Event Tick(n As Integer) As Integer
    Return n + 1
  End Event
End Class
Class Watcher
  Factor As Integer = 10
  Function OnTick(s As Source, n As Integer) As Integer
    Return n * Factor
  End Function
  Sub Watch(s As Source)
    AddHandler s.Tick, AddressOf OnTick
  End Sub
  Sub Unwatch(s As Source)
    RemoveHandler s.Tick, AddressOf OnTick
  End Sub
End Class
Function Negative(s As Source, n As Integer) As Integer
  Return -n - 1
End Function
Dim s As New Impl
Dim other As New Impl
Print Str(s.Go(1))
AddHandler s.Tick, AddressOf Negative
Print Str(s.Go(2)) + " " + Str(other.Go(2))
RemoveHandler s.Tick, AddressOf Negative
Print Str(s.Go(2))
Dim w As New Watcher
w.Watch s
w = Nil
Print Str(s.Go(3))
Dim again As New Watcher
again.Unwatch s
Print Str(s.Go(3))
)",
     "2\n-3 3\n3\n30\n30\n"},
    // A Static keeps its value from one call to the next; each method has its own, and its
    // initial value is given once.
    {"static_variables_are_kept_between_calls",
     R"(Class Log
  Dim Lines() As String
End Class
Function Next1() As Integer
  Static n As Integer = 10
  n = n + 1
  Return n
End Function
Function Next2() As Integer
  Static n As Integer
  n = n + 2
  Return n
End Function
Sub Note(s As String)
  Static log As New Log
  Static seen() As String
  log.Lines.Append s
  seen.Append s
  Print Join(log.Lines, ",") + " " + Str(seen.Ubound)
End Sub
Class Counter
  Function Bump() As Integer
    Static total As Integer
    total = total + 1
    Return total
  End Function
End Class
Print Str(Next1()) + " " + Str(Next1()) + " " + Str(Next2()) + " " + Str(Next2()) + " " + Str(Next1())
Note "a"
Note "b"
Dim c1 As New Counter
Dim c2 As New Counter
Call c1.Bump
Print Str(c2.Bump())
)",
     "11 12 2 4 13\na 0\na,b 1\n2\n"},
    // Exception blocks at the end of a method take what its body raises, as Catch does; a
    // Finally there runs however the method ends; what no block takes goes on to the caller.
    {"exception_blocks_end_a_method",
     R"(Function Pick(n As Integer) As Integer
  Dim a(2) As Integer
  a(1) = 5
  If n < 0 Then Raise New UnsupportedOperationException
  Return a(n)
Exception err As OutOfBoundsException
  Print "out of bounds: " + err.Message
  Return -1
Finally
  Print "done with " + Str(n)
End Function
Sub Checked(n As Integer)
  Print Str(Pick(n))
Exception e
  Print "caller caught " + e.Message + " " + Str(e IsA UnsupportedOperationException)
End Sub
Class Stack
  Items() As Integer
  Property Top As Integer
    Get
      Return Items(Items.Ubound)
    Exception err As OutOfBoundsException
      Return -1
    End Get
  End Property
End Class
Checked 1
Checked 7
Checked -1
Dim st As New Stack
Print Str(st.Top)
st.Items.Append 7
Print Str(st.Top)
)",
     "done with 1\n5\nout of bounds: index 7 is outside the array (Ubound 2)\ndone with 7\n-1\n"
     "done with -1\ncaller caught  True\n-1\n7\n"},
    // A plain program may open windows: it is built as a desktop application.
    {"a_plain_program_is_a_desktop_target",
     "#If TargetDesktop And TargetHasGUI And Not TargetConsole Then\n  Print \"desktop\"\n"
     "#Else\n  Print \"console\"\n#EndIf\n",
     "desktop\n"},
    // Declare is refused only where the program reads it: not in a branch for another target.
    {"a_declare_for_another_target_is_not_read",
     "#If TargetWin32 Then\n  Declare Function GetTickCount Lib \"kernel32\" () As Integer\n"
     "#EndIf\nPrint \"loaded\"\n",
     "loaded\n"},
    // An element's index may run code that resizes or replaces its array: the bounds are
    // checked once the index is known, against the array as the index left it; a value
    // assigned is checked against the array as its own evaluation left it.
    {"an_element_index_or_value_that_changes_its_array",
     "Function Shrink(ByRef a() As Integer, i As Integer) As Integer\n  Redim a(1)\n"
     "  Return i\nEnd Function\n"
     "Function Swap(ByRef a() As Integer) As Integer\n  a = Array(5, 6)\n  Return 1\nEnd Function\n"
     "Dim g() As Integer\n"
     "Function Cut() As Integer\n  Redim g(0)\n  Return 9\nEnd Function\n"
     "Sub Run()\n  Dim a() As Integer = Array(10, 20, 30, 40)\n"
     "  Print Str(a(Shrink(a, 1))) + \" \" + Str(Ubound(a))\n"
     "  Try\n    Print Str(a(Shrink(a, 3)))\n  Catch e As OutOfBoundsException\n"
     "    Print e.Message\n  End Try\n"
     "  a = Array(10, 20, 30, 40)\n  a(Shrink(a, 1)) = 7\n  Print Str(a(1)) + \" \" + "
     "Str(Ubound(a))\n"
     "  a = Array(1, 2, 3)\n  Print Str(a(Swap(a)))\n  a(Swap(a)) = 8\n"
     "  Print Str(a(0)) + \" \" + Str(a(1))\n"
     "  Redim g(3)\n  Try\n    g(3) = Cut()\n  Catch e As OutOfBoundsException\n"
     "    Print e.Message\n  End Try\n  Redim g(3)\n  g(0) = Cut()\n"
     "  Print Str(g(0)) + \" \" + Str(Ubound(g))\nEnd Sub\nRun\n",
     "20 1\nindex 3 is outside the array (Ubound 1)\n7 1\n6\n5 8\n"
     "index 3 is outside the array (Ubound 0)\n9 0\n"},
};
// The lambda turns a row's name into the test's name, as in
// Language/Programs.PrintWhatTheyShould/recursion; without it gtest would number the rows, and a
// row put in the middle would rename those after it. The prefix keeps this table apart from the
// Plugin and Library tables, which share the fixture and could otherwise clash with it.
INSTANTIATE_TEST_SUITE_P(Language, Programs, ::testing::ValuesIn(kLanguage),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- through the probe plug-in ----

const Case kPlugin[] = {
    {"constructor_properties_and_methods",
     "Dim p As New LangProbe(5)\nPrint Str(p.Value) + \" \" + Str(p.Add(3)) + \" \" + "
     "Str(p.Value)\n"
     "p.Ratio = 1.5\nPrint Str(p.Scale(2)) + \" \" + Str(p.Ratio)\n",
     "5 8 8\n3 3\n"},
    {"assignable_method", "Dim p As New LangProbe(0)\np.Level = 4\nPrint Str(p.Level)\n", "40\n"},
    {"class_constants", "Print Str(LangProbe.kProbeLimit) + \" \" + LangProbe.kProbeName\n",
     "100 probe\n"},
    {"globals_by_overload", "Print Str(ProbeTwice(21)) + \" \" + Str(ProbeTwice(1.25))\n",
     "42 2.5\n"},
    {"strings_cross_both_ways",
     "Dim p As New LangProbe(0)\nPrint p.Shout(\"hey\") + \" \" + p.Shout(\"\")\n",
     "hey! (nil)!\n"},
    {"byref_scalars_and_objects",
     "Dim p As New LangProbe(1)\nDim a As Integer = 1\nDim b As Integer = 2\np.Swap a, b\nPrint "
     "Str(a) + Str(b)\n"
     "Dim q As LangProbe = p\np.Advance q\nPrint Str(q.Value) + \" \" + Str(q Is p) + \" \" + "
     "Str(p.Value)\n",
     "21\n2 False 1\n"},
    {"arrays_of_objects",
     "Dim list() As LangProbe\nFor i As Integer = 1 To 4\n  list.Append New LangProbe(i)\nNext\n"
     "Print Str(list(0).Sum(list))\n",
     "10\n"},
    {"plugin_exception_caught_by_name",
     "Dim p As New LangProbe(0)\nTry\n  p.Fail \"from the plug-in\"\n  Print \"not here\"\nCatch e "
     "As LangProbeError\n"
     "  Print e.Message + \" \" + Str(e IsA RuntimeException)\nEnd Try\n",
     "from the plug-in True\n"},
    {"host_subclass_implements_an_event",
     "Class Doubler Inherits LangProbe\n  Event Measure(x As Double) As Double\n    Return x * 2 + "
     "Value\n  End Event\nEnd Class\n"
     "Dim d As New Doubler(1)\nPrint Str(d.Fire(3)) + \" \" + Str(d.Add(1))\nDim plain As New "
     "LangProbe(0)\nPrint Str(plain.Fire(3))\n",
     "7 2\n-1\n"},
    {"add_and_remove_handler",
     "Dim calls As Integer\nFunction OnMeasure(p As LangProbe, x As Double) As Double\n  calls = "
     "calls + 1\n  Return x + p.Value\nEnd Function\n"
     "Dim p As New LangProbe(10)\nAddHandler p.Measure, AddressOf OnMeasure\nPrint "
     "Str(p.Fire(1))\nRemoveHandler p.Measure, AddressOf OnMeasure\n"
     "Print Str(p.Fire(1)) + \" \" + Str(calls)\n",
     "11\n-1 1\n"},
    {"exception_inside_an_event_reaches_the_caller",
     "Class Failing Inherits LangProbe\n  Event Measure(x As Double) As Double\n    Raise New "
     "UnsupportedOperationException\n  End Event\nEnd Class\n"
     "Dim f As New Failing(0)\nTry\n  Print Str(f.Fire(1))\nCatch e As "
     "UnsupportedOperationException\n  Print \"through the plug-in\"\nEnd Try\n",
     "through the plug-in\n"},
    {"plugin_calls_a_host_method_by_its_declaration",
     "Class Helper Inherits LangProbe\n  Function Twice(n As Integer) As Integer\n    Return n * 2 "
     "+ Value\n  End Function\nEnd Class\n"
     "Dim h As New Helper(1)\nDim plain As New LangProbe(1)\nPrint Str(h.CallTwice(20)) + \" \" + "
     "Str(plain.CallTwice(20))\n",
     "41 -1\n"},
    {"handler_that_is_a_method_of_me",
     "Class Watcher\n  Dim Seen As Double\n  Sub Watch(p As LangProbe)\n    AddHandler p.Measure, "
     "AddressOf Measured\n  End Sub\n"
     "  Function Measured(p As LangProbe, x As Double) As Double\n    Seen = Seen + x\n    Return "
     "Seen\n  End Function\nEnd Class\n"
     "Dim w As New Watcher\nDim p As New LangProbe(0)\nw.Watch p\nCall p.Fire(2)\nPrint "
     "Str(p.Fire(3)) + \" \" + Str(w.Seen)\n",
     "5 5\n"},
    {"constants_through_an_instance", "Dim p As New LangProbe(0)\nPrint Str(p.kProbeLimit)\n",
     "100\n"},
    {"type_mismatch_is_catchable",
     "Dim p As New LangProbe(0)\nDim o As Object = New MemoryBlock(4)\nTry\n  p.Advance o\nCatch e "
     "As TypeMismatchException\n  Print \"refused\"\nEnd Try\n",
     "refused\n"},
    // Arguments whose classes only the run tells: the runtime chooses the overload at each call,
    // and finds each choice again for the same kinds (the second round) as the rule makes it.
    {"overloads_chosen_at_run_time",
     "Class Fancy Inherits LangProbe\nEnd Class\n"
     "Dim p As New LangProbe(7)\nDim things(3) As Object\nthings(0) = p\n"
     "things(1) = New MemoryBlock(1)\nthings(2) = New Fancy(8)\n"
     "For round As Integer = 1 To 2\n  For Each o As Object In things\n    Try\n"
     "      Print p.Pick(o) + \"; \" + p.Pick(o, 2) + \"; \" + p.Pick(o, 2.5)\n"
     "    Catch e As TypeMismatchException\n      Print e.Message\n    End Try\n  Next\nNext\n"
     "Print p.Pick(3) + \"; \" + p.Pick(\"x\")\n",
     "LangProbe 7; LangProbe, integer 7 2; LangProbe, double 7 2.5\n"
     "Pick(p as LangProbe) as string: argument 1 is a memoryblock, expected LangProbe\n"
     "LangProbe 8; LangProbe, integer 8 2; LangProbe, double 8 2.5\n"
     "LangProbe nil; LangProbe, integer nil 2; LangProbe, double nil 2.5\n"
     "LangProbe 7; LangProbe, integer 7 2; LangProbe, double 7 2.5\n"
     "Pick(p as LangProbe) as string: argument 1 is a memoryblock, expected LangProbe\n"
     "LangProbe 8; LangProbe, integer 8 2; LangProbe, double 8 2.5\n"
     "LangProbe nil; LangProbe, integer nil 2; LangProbe, double nil 2.5\n"
     "integer 3; string x\n"},
};
// These rows reach the plug-in through LangProbe. Its Fire raises the event Measure and hands back
// what the implementation returns: a Doubler made with 1 gives 3 * 2 + 1 = 7 for Fire(3), and an
// instance with neither implementation nor handler gives -1. That -1 is how several rows tell that
// nothing was called, for instance after RemoveHandler, where the counter of calls also stays at
// 1.
INSTANTIATE_TEST_SUITE_P(Plugin, Programs, ::testing::ValuesIn(kPlugin),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the stand-ins' fault switches, armed from host code ----

const Case kFaults[] = {
    {"a_call_armed_once_fails_once",
     "Dim pixels As New MemoryBlock(64)\n"
     "Faults.Arm \"CGBitmapContextCreate\"\n"
     "Print Str(Faults.IsArmed(\"CGBitmapContextCreate\"))\n"
     "Dim first As CGBitmapContextQVR = CGBitmapContextCreateQVR(pixels, 4, 4, 8, 16, "
     "CGColorSpaceCreateDeviceRGBQVR, 2)\n"
     "Dim second As CGBitmapContextQVR = CGBitmapContextCreateQVR(pixels, 4, 4, 8, 16, "
     "CGColorSpaceCreateDeviceRGBQVR, 2)\n"
     "Print Str(first Is Nil) + \" \" + Str(second Is Nil) + \" \" + "
     "Str(Faults.IsArmed(\"CGBitmapContextCreate\"))\n",
     "True\nTrue False False\n"},
    {"a_call_armed_always_fails_until_disarmed",
     "Dim pixels As New MemoryBlock(64)\n"
     "Faults.Arm \"CGBitmapContextCreate\", True\n"
     "For i As Integer = 1 To 2\n"
     "  Print Str(CGBitmapContextCreateQVR(pixels, 4, 4, 8, 16, CGColorSpaceCreateDeviceRGBQVR, 2) "
     "Is Nil)\n"
     "Next\n"
     "Faults.Disarm \"CGBitmapContextCreate\"\n"
     "Print Str(CGBitmapContextCreateQVR(pixels, 4, 4, 8, 16, CGColorSpaceCreateDeviceRGBQVR, 2) "
     "Is Nil)\n",
     "True\nTrue\nFalse\n"},
    {"a_cocoa_exception_reaches_host_code_as_NSExceptionQVR",
     "Faults.ArmCocoaException \"+[NSGraphicsContext currentContext]\", "
     "\"NSInternalInconsistencyException\", \"no window draws\"\n"
     "Try\n"
     "  Dim ctx As CGContextQVR = GetCurrentCGContextQVR\n"
     "  Print \"not here\"\n"
     "Catch e As NSExceptionQVR\n"
     "  Print e.Name\n  Print e.Reason\n  Print e.Message\n"
     "End Try\n"
     "Print Str(GetCurrentCGContextQVR Is Nil)\n",
     "NSInternalInconsistencyException\nno window draws\n"
     "A Cocoa NSInternalInconsistencyException was not handled: no window draws\nTrue\n"},
    {"clear_disarms_every_call",
     "Faults.Arm \"CGBitmapContextCreate\", True\nFaults.Arm \"PluginNewInstance\"\n"
     "Faults.Clear\n"
     "Print Str(Faults.IsArmed(\"CGBitmapContextCreate\")) + \" \" + "
     "Str(Faults.IsArmed(\"PluginNewInstance\"))\n",
     "False False\n"},
    {"an_empty_name_is_refused",
     "Try\n  Faults.Arm \"\"\nCatch e As UnsupportedOperationException\n  Print e.Message\n"
     "End Try\n"
     "Try\n  Faults.ArmCocoaException \"-[NSGraphicsContext graphicsPort]\", \"\", \"r\"\n"
     "Catch e As UnsupportedOperationException\n  Print e.Message\nEnd Try\n",
     "Faults.Arm: the name of the call is empty\n"
     "Faults.ArmCocoaException: an NSException needs a name\n"},
};

// The same table type as Programs, in a fixture of its own for two reasons: these programs call
// CGBitmapContextCreateQVR and its neighbours, which need the standard plug-ins, and they throw
// fault switches that do not belong to the runtime of one run and so have to be reset afterwards.
class FaultPrograms : public ::testing::TestWithParam<Case> {
 protected:
  // faults_clear takes no runtime: the switches are shared by the process, and destroying the
  // Runtime in run() is not what resets them. gtest calls TearDown also after failed expectations,
  // so a program that stopped between Faults.Arm and Faults.Disarm does not leave a call failing
  // in whichever test comes next.
  void TearDown() override { qvr::support::faults_clear(); }
};

// Four checks as for Programs, on programs that arm a failure and then watch it happen. In
// a_call_armed_once_fails_once the switch reads True, the first bitmap context is Nil, the second
// is made, and the switch reads False: the failure itself used it up. With True as second argument
// to Arm it holds until Disarm, so both passes of the loop get Nil.
TEST_P(FaultPrograms, PrintWhatTheyShould) {
  const Case& c = GetParam();
  // The empty braces stand for the program's arguments and are needed only to reach the third
  // parameter. A row run with the probe instead would be refused before it started, as the Quartz
  // names would be unknown.
  Outcome o = run(c.source, {}, Plugins::standard);
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.status, 0);
  // Where a fault is a Cocoa exception the program prints Name, Reason and Message separately, so
  // the expectation also fixes how Message is put together from the other two: the class of
  // exception in the middle, the reason after the colon.
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.live_objects, 0) << "objects were left alive";
}

// Names the rows by their text, as the other tables do. The fixture is a different one, so the row
// names need not differ from those of the Programs tables, only from each other.
INSTANTIATE_TEST_SUITE_P(Faults, FaultPrograms, ::testing::ValuesIn(kFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- errors found before the program runs ----

struct ErrorCase {
  // Follows the same rule as Case::name: letters, digits and underscores, and no two alike in
  // kErrors, since it ends up in the name of the gtest test.
  const char* name;
  // A program with at least one error. Many begin with a Print, which would leave text in the
  // output if any statement ran before the checker had gone over the whole program.
  const char* source;
  // A message starts with test.rbs:LINE:COLUMN, both counted from 1, and ends in a newline. In
  // `Print (1` the closing parenthesis is asked for at column 9, one past the eighth and last
  // character. Some messages go on over further, indented lines, such as the list after `there
  // are:`, and these belong to the expected text as well.
  const char* err;  // every line, in order
};

// Fixture for programs that must not start. It is separate from Programs because everything about
// the expectation is turned round: the error text is what counts, the output has to be empty, and
// the status is 2.
class Refused : public ::testing::TestWithParam<ErrorCase> {};

// A refused program is judged by its complete error output. One error too many, one too few or two
// in another order all fail the row, so a change to the checker that makes one mistake report
// twice is noticed here even when the first message stays right.
TEST_P(Refused, WithEveryErrorAndNothingRun) {
  const ErrorCase& c = GetParam();
  // Runs with the probe plug-in, which several rows need: they misuse LangProbe or ProbeTwice, or
  // inherit an event from LangProbe, and the messages they expect quote the plug-in's own
  // declarations, such as `Scale(by as double) as double`.
  Outcome o = run(c.source);
  // 2 is kept for programs refused before the run; an exception that nobody catches gives 1. A
  // mistake that is only noticed while the program runs would thus fail here even if its message
  // were worded the same.
  EXPECT_EQ(o.status, 2);
  // Catches a checker that works statement by statement: rows such as type_errors and
  // plugin_calls_checked_before_running put a harmless Print first, whose text would appear if the
  // run began before the later lines were looked at.
  EXPECT_EQ(o.out, "") << "the program ran";
  EXPECT_EQ(o.err, c.err);
}

// Positions in the messages can be recomputed from the source. In
// plugin_calls_checked_before_running the third line is `Print Str(p.Add("seven"))`; the quote
// that opens "seven" is its 17th character, and the message about that argument begins
// test.rbs:3:17. Within a row the messages stand in the order of the source. A row whose source
// gains or loses a line needs the numbers of all messages after that place adjusted.
const ErrorCase kErrors[] = {
    {"syntax_errors_are_all_reported", "Print \"before\"\nDim x As\nIf x Then\nPrint (1\n",
     "test.rbs:2:9: expected a type name, found end of line\n"
     "test.rbs:3:1: If at 3:1 has no End If\n"
     "test.rbs:4:9: expected ')', found end of line\n"},
    // Names sharing an As: it must come, each is a name, and a computed property has one.
    {"properties_several_to_a_line_misdeclared",
     "Class C\n  Dim X, Y\n  Dim A, 3 As Integer\n  Property P, Q As Integer\n    Get\n"
     "      Return 1\n    End Get\n  End Property\nEnd Class\n",
     "test.rbs:2:11: expected As and the property's type, found end of line\n"
     "test.rbs:3:10: expected a property name, found integer\n"
     "test.rbs:4:15: a computed property has one name\n"},
    // A block without its end is reported where it starts; the End of the block around it
    // still closes that one.
    {"blocks_without_their_end",
     "Sub S(x As Integer)\n  If x > 1 Then\n    Print \"big\"\nEnd Sub\n"
     "For i As Integer = 1 To 2\n  While i < 2\n    Do\nNext\n"
     "Select Case 1\nCase 1\n  Try\nCase 2\nEnd Select\nClass C\n",
     "test.rbs:2:3: If at 2:3 has no End If\n"
     "test.rbs:6:3: While at 6:3 has no Wend\n"
     "test.rbs:7:5: Do at 7:5 has no Loop\n"
     "test.rbs:11:3: Try at 11:3 has no End Try\n"
     "test.rbs:14:1: Class at 14:1 has no End Class\n"},
    {"plugin_members_used_without_their_class",
     "Print Str(kProbeLimit)\nPrint Shout(\"x\")\nDim r As Double = Ratio\nNoSuchThing 1\n",
     "test.rbs:1:11: unknown name 'kProbeLimit'; did you mean LangProbe.kProbeLimit?\n"
     "test.rbs:2:7: unknown method 'Shout'; did you mean Shout of a LangProbe, as in "
     "object.Shout?\n"
     "test.rbs:3:19: unknown name 'Ratio'; did you mean Ratio of a LangProbe, as in "
     "object.Ratio?\n"
     "test.rbs:4:1: unknown method 'NoSuchThing'\n"},
    // Plug-in methods, globals and constructors whose arguments fit no declaration are refused
    // before anything runs, by the rule the runtime applies when it calls.
    {"plugin_calls_checked_before_running",
     "Print \"never\"\nDim p As New LangProbe(0)\nPrint Str(p.Add(\"seven\"))\n"
     "Print Str(p.Scale(1, 2))\nDim q As New LangProbe\nPrint Str(ProbeTwice(\"x\"))\n"
     "Dim a As Integer\nDim d As Double\np.Swap a, d\np.Advance p\n",
     "test.rbs:3:17: argument 1 of Add(n as integer) as integer must be an Integer, not String\n"
     "test.rbs:4:13: Scale takes 1 argument, not 2: Scale(by as double) as double\n"
     "test.rbs:5:14: Constructor takes 1 argument, not 0: Constructor(start as integer)\n"
     "test.rbs:6:11: no version of ProbeTwice takes these arguments; there are:\n"
     "  ProbeTwice(n as integer) as integer\n  ProbeTwice(d as double) as double\n"
     "test.rbs:9:11: argument 2 of Swap(byref a as integer, byref b as integer) must be exactly "
     "an Integer, not Double\n"},
    {"shared_members_without_an_instance",
     "Class K\n  Dim V As Integer\n  Shared Sub S()\n    V = 1\n  End Sub\n"
     "  Shared X As Integer = V\nEnd Class\n",
     "test.rbs:4:5: 'V' is a property of each K; a Shared method has no instance to read it from\n"
     "test.rbs:6:25: 'V' is a property of each K; a Shared method has no instance to read it "
     "from\n"},
    {"two_dimensional_arrays_take_two_indexes",
     "Dim g(1, 1) As Integer\ng.Append 1\nRedim g(3)\nDim x As Integer = g(1)\n"
     "Dim h(1, 1, 1) As Integer\nSub S(a() As Integer)\nEnd Sub\nS g\n"
     "Sub T(a(,) As Integer)\nEnd Sub\nDim one() As Integer\nT one\nRedim one(1, 1)\n"
     "Redim g(, 1)\nRedim g(1, \"x\")\nSub U(a(,,) As Integer)\nEnd Sub\n",
     "test.rbs:2:1: Append needs an array of one dimension, not Integer(,)\n"
     "test.rbs:3:7: Redim a(n) needs an array of one dimension, not Integer(,)\n"
     "test.rbs:4:20: a two-dimensional array takes two indexes: a(row, column)\n"
     "test.rbs:5:5: arrays of more than two dimensions are not supported\n"
     "test.rbs:8:3: argument 1 of S(a As Integer()) must be an Integer(), not Integer(,)\n"
     "test.rbs:12:3: argument 1 of T(a As Integer(,)) must be an Integer(,), not Integer()\n"
     "test.rbs:13:7: Redim a(n, m) needs an array of two dimensions, not Integer()\n"
     "test.rbs:14:7: Redim needs a new upper bound for each dimension\n"
     "test.rbs:15:12: the new upper bound must be an Integer, not String\n"
     "test.rbs:16:16: arrays of more than two dimensions are not supported\n"},
    {"sub_named_like_an_event_of_the_superclass",
     "Class Doubler Inherits LangProbe\n  Function Measure(x As Double) As Double\n    Return x\n"
     "  End Function\nEnd Class\n",
     "test.rbs:2:12: Function Measure would never be called: Measure is an event of LangProbe, "
     "implemented as Event Measure(x as double) as double … End Event\n"},
    // A fault in a method's first line is reported once; its body is still its own.
    {"fault_in_a_method_header_reported_once",
     "Class Ramp Inherits LangProbe\n  Event Measure(x As Double\n    Print \"a\"\n    Print "
     "\"b\"\n  End Event\n  Sub Ok()\n  End Sub\nEnd Class\nSub Two(a As Integer, b As)\n"
     "  Print \"c\"\nEnd Sub\n",
     "test.rbs:2:28: expected ')', found end of line\n"
     "test.rbs:9:27: expected a type name, found ')'\n"},
    {"unclosed_string", "Print \"abc\n", "test.rbs:1:7: string literal is not closed\n"},
    {"type_errors",
     "Print \"before\"\nDim s As String = 5\nDim i As Integer = \"x\" + 1\nPrint 3\n",
     "test.rbs:2:19: the value of s must be a String, not Integer\n"
     "test.rbs:3:24: '+' needs numbers, not String and Integer\n"
     "test.rbs:4:7: argument 1 of Print must be a String, not Integer\n"},
    {"unknown_names", "Print undefinedThing\nDim c As Circle\nNope 1\n",
     "test.rbs:1:7: unknown name 'undefinedThing'\n"
     "test.rbs:2:10: unknown type 'Circle'\n"
     "test.rbs:3:1: unknown method 'Nope'\n"},
    {"wrong_arguments", "Sub Two(a As Integer, b As Integer)\nEnd Sub\nTwo 1\nTwo 1, \"x\"\n",
     "test.rbs:3:1: Two takes 2 arguments, not 1: Two(a As Integer, b As Integer)\n"
     "test.rbs:4:8: argument 2 of Two(a As Integer, b As Integer) must be an Integer, not "
     "String\n"},
    {"misplaced_statements", "Exit For\nReturn 5\nMe.Thing\n",
     "test.rbs:1:1: Exit outside a matching loop\n"
     "test.rbs:2:8: Return at the top level takes no value\n"
     "test.rbs:3:1: Me is used only inside the methods of a class\n"},
    {"class_errors",
     "Class A Inherits Nowhere\nEnd Class\nClass B Inherits LangProbe\n  Event Measure(x As "
     "Integer) As Double\n  End Event\n"
     "  Event Vanish()\n  End Event\nEnd Class\n",
     "test.rbs:1:18: class 'A' inherits unknown class 'Nowhere'\n"
     "test.rbs:4:9: event Measure is declared as \"Measure(x as double) as double\"; its "
     "implementation "
     "must take the same parameters\n"
     "test.rbs:6:9: no base class of 'B' has an event named 'Vanish'\n"},
    {"only_exceptions_are_raised", "Raise New MemoryBlock(1)\nRaise 5\n",
     "test.rbs:1:11: Raise needs an exception (a RuntimeException), not memoryblock\n"
     "test.rbs:2:7: Raise needs an exception (a RuntimeException), not Integer\n"},
    {"str_with_a_format_takes_a_number_and_a_pattern",
     "Print Str(True, \"0\")\nPrint Str(\"3\", \"0\")\nPrint Str(1.5, 2)\nPrint CStr(1, \"0\")\n",
     "test.rbs:1:11: Str with a format needs a number, not Boolean\n"
     "test.rbs:2:11: Str with a format needs a number, not String\n"
     "test.rbs:3:16: argument 2 of Str must be a String, not Integer\n"
     "test.rbs:4:7: CStr takes 1 argument, not 2\n"},
    {"unknown_members_of_arrays_and_strings",
     "Dim a() As Integer\na.Frobnicate 3\nDim s As String\nPrint s.Nope\n",
     "test.rbs:2:3: an array has no member 'Frobnicate'\n"
     "test.rbs:4:9: String has no member 'Nope'\n"},
    {"sized_integers_refused_where_they_do_not_fit",
     "Sub Bump(ByRef n As Integer)\nEnd Sub\nDim l As Int64\nBump l\nDim c As Currency\n"
     "For c = 1 To 3\nNext\nPrint Str(Not c)\nDim s As String = l\n",
     "test.rbs:4:6: argument 1 of Bump(ByRef n As Integer) must be exactly an Integer, not Int64\n"
     "test.rbs:6:1: the loop variable must be a numeric variable, not Currency\n"
     "test.rbs:8:11: Not needs a Boolean or an Integer, not Currency\n"
     "test.rbs:9:19: the value of s must be a String, not Int64\n"},
    {"hex_literal_beyond_64_bits", "Dim x As Int64 = &h1FFFFFFFFFFFFFFFF\n",
     "test.rbs:1:18: literal does not fit in 64 bits\n"},
    {"operator_overloads_that_do_not_apply",
     "Class Money\n  Function Operator_Add(other As Money) As Money\n    Return Self\n  End "
     "Function\n"
     "  Function Operator_Compare(other As Money) As String\n    Return \"x\"\n  End Function\n"
     "  Function Operator_Subscript(i As Integer) As Integer\n    Return i\n  End Function\n"
     "End Class\nDim m As New Money\nDim n As Money = m + 1\nIf m = m Then\nEnd If\n"
     "Print Str(m(\"a\"))\nDim s As String = m\n",
     "test.rbs:13:20: '+' needs numbers, not Money and Integer\n"
     "test.rbs:14:6: Operator_Compare must give an Integer, not String\n"
     "test.rbs:16:11: Money.Operator_Subscript does not take a String\n"
     "test.rbs:17:19: the value of s must be a String, not Money\n"},
    {"enumerations_are_types_of_their_own",
     "Enum Fruit\n  Apple\n  Pear\n  Apple\nEnd Enum\nEnum Bad As String\n  X\nEnd Enum\n"
     "Dim f As Fruit = 1\nDim n As Integer = Fruit.Pear\nIf Fruit.Pear = 1 Then\nEnd If\n"
     "Print Str(Integer(Fruit.Plum))\nDim g As Fruit = CType(\"x\", Fruit)\n",
     "test.rbs:4:3: enumeration member 'Apple' is already defined\n"
     "test.rbs:6:13: an enumeration's type is an integer type, not String\n"
     "test.rbs:9:18: the value of f must be a Fruit, not Integer\n"
     "test.rbs:10:26: the value of n must be an Integer, not Fruit\n"
     "test.rbs:11:15: '=' cannot compare Fruit and Integer\n"
     "test.rbs:13:25: enumeration 'Fruit' has no member 'Plum'\n"
     "test.rbs:14:18: only whole numbers convert to Fruit, not String\n"},
    {"enumeration_syntax", "Enum Open\n  A = \n  B C\nSub S()\nEnd Sub\n",
     "test.rbs:1:1: Enum at 1:1 has no End Enum\n"
     "test.rbs:2:7: expected an expression, found end of line\n"
     "test.rbs:3:5: expected end of line, found 'C'\n"},
    // A Declare that is read is refused, naming the function and its library, in a method too.
    {"declare_is_refused",
     "Sub Beep()\n  Soft Declare Sub NSBeep Lib \"AppKit\" ()\nEnd Sub\n"
     "Declare Function GetTickCount Lib kLibrary () As Integer\n",
     "test.rbs:2:3: Declare Sub NSBeep Lib \"AppKit\" is not supported: no native library is "
     "called here\n"
     "test.rbs:4:1: Declare Function GetTickCount Lib 'kLibrary' is not supported: no native "
     "library is called here\n"},
    {"constants_cannot_be_assigned", "Const k = 1\nk = 2\n",
     "test.rbs:2:1: 'k' is a constant and cannot be assigned\n"},
    // Checked before the globals have their storage: a variable in a constant is no literal.
    {"constants_are_no_globals",
     "Dim x As Integer = 3\nDim a() As Integer\nConst k As Integer = x\nConst j As Integer = "
     "a(0)\n",
     "test.rbs:3:7: the value of a constant must be a literal\n"
     "test.rbs:4:7: the value of a constant must be a literal\n"},
    {"byref_needs_a_variable", "Sub Bump(ByRef n As Integer)\nEnd Sub\nBump 1 + 2\n",
     "test.rbs:3:6: a ByRef argument must be a variable\n"},
    // A read alone on a line is refused; a call whose result is dropped is not.
    {"reads_are_not_statements",
     "Function One() As Integer\n  Return 1\nEnd Function\nDim n As Integer\nDim a(2) As "
     "Double\nn\na(1)\nOne\n",
     "test.rbs:6:1: this expression is not a statement (its value would be dropped)\n"
     "test.rbs:7:1: this expression is not a statement (its value would be dropped)\n"},
    {"conditional_lines_out_of_place",
     "#If Bogus Then\nPrint 1\n#EndIf\n#Else\n#If True\n#Else\n#ElseIf True\n",
     "test.rbs:1:1: #If: unknown compile-time constant 'Bogus'\n"
     "test.rbs:4:1: #Else without #If\n"
     "test.rbs:5:1: #If at 5:1 has no #EndIf\n"
     "test.rbs:7:1: #ElseIf after #Else\n"},
    {"computed_properties_without_get_or_set",
     R"(Class T
  Property Label As String
    Get
      Return "x"
    End Get
  End Property
  Property Sink As Integer
    Set(v As String)
    End Set
  End Property
  Shared Function Make() As String
    Return Label
  End Function
End Class
Dim t As New T
t.Label = "y"
Print Str(t.Sink)
)",
     "test.rbs:8:9: the value of Set is an Integer, as property Sink is, not String\n"
     "test.rbs:12:12: 'Label' needs an instance\n"
     "test.rbs:16:3: property Label is read-only: it has no Set\n"
     "test.rbs:17:13: property Sink has no Get: it can only be assigned\n"},
    {"events_raised_and_implemented_wrongly",
     R"(Class Source
  New Event Tick(n As Integer)
  Sub Go()
    RaiseEvent Tick("one")
    RaiseEvent Tock(1)
  End Sub
End Class
Class Sink Inherits Source
  Event Tick(n As Double)
  End Event
End Class
Class Deeper Inherits Source
  New Event Tick(n As Integer)
End Class
Sub Outside(s As Source)
  RaiseEvent Tick(1)
  AddHandler s.Tick, AddressOf Outside
End Sub
)",
     "test.rbs:4:21: argument 1 of Source.Tick(n As Integer) must be an Integer, not String\n"
     "test.rbs:5:16: no class of Source's chain defines an event named 'Tock'\n"
     "test.rbs:9:9: event Tick is defined as Source.Tick(n As Integer); its implementation "
     "must take the same parameters\n"
     "test.rbs:13:13: event 'Tick' is already defined\n"
     "test.rbs:16:14: RaiseEvent is used in the methods of the class that defines the event\n"
     "test.rbs:17:32: the handler of Tick must take the Source first, then the parameters of "
     "Source.Tick(n As Integer); Outside(s As Source) does not\n"},
    {"a_class_lacking_a_method_of_its_interface",
     R"(Interface Shape
  Function Area() As Double
  Sub Scale(by As Double)
End Interface
Class Half Implements Shape
  Function Area() As Integer
    Return 1
  End Function
End Class
Class Wrong Implements Half
End Class
Dim s As Shape = New Shape
Dim h As Shape = New Wrong
)",
     "test.rbs:5:23: class 'Half' implements Shape but has no method Shape.Area() As Double\n"
     "test.rbs:5:23: class 'Half' implements Shape but has no method Shape.Scale(by As Double)\n"
     "test.rbs:10:24: class 'Wrong' implements 'Half', which is not an interface\n"
     "test.rbs:12:22: 'Shape' is an interface; New makes instances of classes\n"
     "test.rbs:13:22: the value of h must be a Shape, not Wrong\n"},
    {"delegates_of_other_shapes",
     R"(Delegate Function Transform(n As Integer) As Integer
Sub Say(msg As String)
End Sub
Function Two(n As Double) As Integer
  Return n
End Function
Function Two(s As String) As Integer
  Return 0
End Function
Dim t As Transform = AddressOf Say
t = AddressOf Two
t = AddressOf Nowhere
Dim u As New Transform
Print Str(t.Invoke("x"))
Dim o As Object = AddressOf Two
Dim d As New Downloader
AddHandler d.Progress, AddressOf OnProgress
Class Downloader
  New Event Progress(percent As Integer)
End Class
Sub OnProgress(d As Downloader, percent As Double)
End Sub
Sub OnProgress(d As Downloader, label As String)
End Sub
)",
     "test.rbs:10:32: the value of t must be a Transform, not AddressOf Say(msg As String)\n"
     "test.rbs:11:15: no version of Two has the parameters and result of Transform(n As Integer) "
     "As Integer; there are:\n  Two(n As Double) As Integer\n  Two(s As String) As Integer\n"
     "test.rbs:12:15: unknown method 'Nowhere' after AddressOf\n"
     "test.rbs:13:14: 'Transform' is a delegate, made with AddressOf; New makes instances of "
     "classes\n"
     "test.rbs:14:20: argument 1 of Transform(n As Integer) As Integer must be an Integer, not "
     "String\n"
     "test.rbs:15:29: 'Two' has several versions; AddressOf takes one of them where a delegate "
     "type says which\n"
     "test.rbs:17:34: no version of OnProgress takes the object first, then the parameters of "
     "the event; there are:\n  OnProgress(d As Downloader, percent As Double)\n  "
     "OnProgress(d As Downloader, label As String)\n"},
    {"paramarray_extends_and_assigns_out_of_place",
     R"(Sub Many(ParamArray xs As Integer, last As Integer)
End Sub
Sub Set(Assigns v As Integer, i As Integer)
End Sub
Class C
  Sub Grow(Extends n As Integer)
  End Sub
End Class
Sub Sum(ParamArray xs As Integer)
End Sub
Sum 1, "two", 3
Sub Cell(i As Integer, Assigns v As String)
End Sub
Cell(1, "x")
)",
     "test.rbs:1:21: ParamArray is given to the last parameter only\n"
     "test.rbs:3:17: Assigns is given to the last parameter only\n"
     "test.rbs:6:20: Extends is for methods of modules and global methods\n"
     "test.rbs:11:8: argument 2 of Sum(ParamArray xs As Integer) must be an Integer, not "
     "String\n"
     "test.rbs:14:1: Cell takes its last argument after '=': Cell(…) = value\n"},
    // A class implementing an interface lacks none of the methods of those it takes in; an
    // interface takes in only interfaces, and never itself.
    {"interfaces_taking_in_others_wrongly",
     R"(Interface Named
  Function Name() As String
End Interface
Interface Shape Implements Named
  Function Area() As Double
End Interface
Interface Loop1 Implements Loop2
End Interface
Interface Loop2 Implements Loop1
End Interface
Interface Bad Implements Square
End Interface
Class Square Implements Shape
  Function Area() As Double
    Return 4
  End Function
End Class
Dim n As Named = New Square
Dim s As Shape = n
)",
     "test.rbs:7:11: interface 'Loop1' takes itself in\n"
     "test.rbs:11:26: interface 'Bad' takes in 'Square', which is not an interface\n"
     "test.rbs:13:25: class 'Square' implements Shape, which takes in Named, but has no method "
     "Named.Name() As String\n"
     "test.rbs:19:18: the value of s must be a Shape, not Named\n"},
    // Each reach of a class's member from code that may not name it is reported with the
    // member and its access: a Private one outside its class (a subclass included), a
    // Protected one outside its class and subclasses, whatever the way it is named.
    {"class_members_outside_their_access",
     R"(Delegate Sub Action()
Class Account
  Private mBalance As Integer
  Protected Shared Opened As Integer
  Private Const kFee = 2
  Private Items(2) As Integer
  Protected Sub Constructor()
  End Sub
  Shared Function Open() As Account
    Return New Account
  End Function
  Private Sub Reset()
  End Sub
  Protected Function Audit() As String
  End Function
  Private Property Level As Integer
    Get
      Return 1
    End Get
  End Property
  Private Shared Function Count() As Integer
  End Function
End Class
Class Savings Inherits Account
  Sub Peek()
    mBalance = 1
    Reset
    Print Str(Opened) + Audit() + Str(Level)
  End Sub
End Class
Dim a As Account = Account.Open
Print Str(a.mBalance)
a.mBalance = 3
a.Reset
Print a.Audit + Str(a.Level)
Print Str(Account.Opened + Account.kFee + Account.Count)
Dim b As New Account
Dim f As Action = AddressOf a.Reset
a.Items(1) = Account.Open.Items(2)
)",
     "test.rbs:26:5: 'mBalance' is Private to class Account\n"
     "test.rbs:27:5: 'Reset' is Private to class Account\n"
     "test.rbs:28:39: 'Level' is Private to class Account\n"
     "test.rbs:32:13: 'mBalance' is Private to class Account\n"
     "test.rbs:33:3: 'mBalance' is Private to class Account\n"
     "test.rbs:34:3: 'Reset' is Private to class Account\n"
     "test.rbs:35:9: 'Audit' is Protected in class Account: only Account and its subclasses "
     "reach it\n"
     "test.rbs:35:23: 'Level' is Private to class Account\n"
     "test.rbs:36:19: 'Opened' is Protected in class Account: only Account and its subclasses "
     "reach it\n"
     "test.rbs:36:36: 'kFee' is Private to class Account\n"
     "test.rbs:36:51: 'Count' is Private to class Account\n"
     "test.rbs:37:14: 'Constructor' is Protected in class Account: only Account and its "
     "subclasses reach it\n"
     "test.rbs:38:29: 'Reset' is Private to class Account\n"
     "test.rbs:39:3: 'Items' is Private to class Account\n"
     "test.rbs:39:27: 'Items' is Private to class Account\n"},
    {"module_members_outside_their_access",
     R"(Module Geometry
  Protected Function Area(w As Integer, h As Integer) As Integer
    Return w * h
  End Function
  Private Sub Hide()
  End Sub
  Private Const kP = 1
  Private Property Hidden As Integer
    Get
      Return 1
    End Get
  End Property
  Protected Property Shown As Integer
    Get
      Return 2
    End Get
  End Property
End Module
Print Str(Area(2, 3))
Geometry.Hide
Print Str(Geometry.kP)
Print Str(Geometry.Hidden + Shown + Geometry.Shown)
Dim g As Geometry
Dim h As Integer = Geometry
Dim o As Object = New Geometry
)",
     "test.rbs:19:11: 'Area' is Protected in module Geometry: write Geometry.Area\n"
     "test.rbs:20:10: 'Hide' is Private to module Geometry\n"
     "test.rbs:21:20: 'kP' is Private to module Geometry\n"
     "test.rbs:22:20: 'Hidden' is Private to module Geometry\n"
     "test.rbs:22:29: 'Shown' is Protected in module Geometry: write Geometry.Shown\n"
     "test.rbs:23:10: 'Geometry' is a module, not a type\n"
     "test.rbs:24:20: module 'Geometry' is not a value (its members are Geometry.Member)\n"
     "test.rbs:25:23: 'Geometry' is a module; New makes instances of classes\n"},
    // A class's enumerations and delegate types named where their access refuses it: as a
    // type, in IsA and CType, and their members.
    {"class_types_outside_their_access",
     R"(Class Pen
  Private Enum Tip
    Fine
  End Enum
  Protected Enum Ink
    Blue
  End Enum
  Private Delegate Sub Stroke()
  Protected Delegate Sub Notify(msg As String)
End Class
Class Marker Inherits Pen
  Sub Draw(s As Stroke)
    Dim t As Tip = Tip.Fine
  End Sub
End Class
Dim t As Pen.Tip
Dim i As Integer = Integer(Pen.Ink.Blue)
Dim n As Pen.Notify
Dim o As Object
Print Str(o IsA Pen.Stroke)
Dim k As Pen.Ink = CType(0, Pen.Ink)
)",
     "test.rbs:12:17: 'Stroke' is Private to class Pen\n"
     "test.rbs:13:14: 'Tip' is Private to class Pen\n"
     "test.rbs:13:20: 'Tip' is Private to class Pen\n"
     "test.rbs:16:10: 'Tip' is Private to class Pen\n"
     "test.rbs:17:32: 'Ink' is Protected in class Pen: only Pen and its subclasses reach it\n"
     "test.rbs:18:10: 'Notify' is Protected in class Pen: only Pen and its subclasses reach it\n"
     "test.rbs:20:13: 'Stroke' is Private to class Pen\n"
     "test.rbs:21:10: 'Ink' is Protected in class Pen: only Pen and its subclasses reach it\n"
     "test.rbs:21:33: 'Ink' is Protected in class Pen: only Pen and its subclasses reach it\n"},
    // A module's Protected enumeration and delegate type named alone outside it, its Private
    // ones in any way.
    {"module_types_outside_their_access",
     R"(Module Shapes
  Protected Enum Kind
    Square
  End Enum
  Private Enum Secret
    Hidden
  End Enum
  Private Delegate Sub Quiet()
  Protected Delegate Sub Loud()
End Module
Dim q As Shapes.Quiet
Dim l As Loud
Dim k As Kind = Kind.Square
Dim s As Shapes.Secret
Print Str(Integer(Shapes.Secret.Hidden))
Dim j As Shapes.Kind = CType(0, Kind)
)",
     "test.rbs:11:10: 'Quiet' is Private to module Shapes\n"
     "test.rbs:12:10: 'Loud' is Protected in module Shapes: write Shapes.Loud\n"
     "test.rbs:13:10: 'Kind' is Protected in module Shapes: write Shapes.Kind\n"
     "test.rbs:13:17: 'Kind' is Protected in module Shapes: write Shapes.Kind\n"
     "test.rbs:14:10: 'Secret' is Private to module Shapes\n"
     "test.rbs:15:26: 'Secret' is Private to module Shapes\n"
     "test.rbs:16:33: 'Kind' is Protected in module Shapes: write Shapes.Kind\n"},
    // A class of a module named from outside where it may not be: a Protected one by its own
    // name alone (a type, New, a Shared member, Implements, a cast), a Private one in any way
    // (Inherits and IsA too), nor the types it declares. A Public one's own name may not be a
    // global class's.
    {"classes_of_modules_outside_their_access",
     R"(Module Shapes
  Protected Class Square
    Shared Count As Integer
  End Class
  Private Class Helper
    Shared Count As Integer
  End Class
  Protected Interface Named
  End Interface
End Module
Dim a As Square
Dim b As New Square
Dim c As Shapes.Helper
Dim d As Helper = New Shapes.Helper
Print Str(Square.Count + Shapes.Helper.Count)
Class Tag Inherits Helper Implements Named
End Class
Dim o As Object = Square(Nil)
Print Str(o IsA Shapes.Helper)
Class Ok Inherits Shapes.Square
End Class
Class Circle
End Class
Module Round
  Class Circle
  End Class
  Private Class Keeper
    Enum Size
      Small
    End Enum
    Delegate Sub Notify()
  End Class
  Sub Use()
    Dim s As Keeper.Size = Keeper.Size.Small
    Dim n As Round.Keeper.Notify
  End Sub
End Module
Dim s As Round.Keeper.Size = Round.Keeper.Size.Small
Dim n As Round.Keeper.Notify
)",
     "test.rbs:11:10: 'Square' is Protected in module Shapes: write Shapes.Square\n"
     "test.rbs:12:14: 'Square' is Protected in module Shapes: write Shapes.Square\n"
     "test.rbs:13:10: 'Helper' is Private to module Shapes\n"
     "test.rbs:14:10: 'Helper' is Private to module Shapes\n"
     "test.rbs:14:23: 'Helper' is Private to module Shapes\n"
     "test.rbs:15:11: 'Square' is Protected in module Shapes: write Shapes.Square\n"
     "test.rbs:15:26: 'Helper' is Private to module Shapes\n"
     "test.rbs:16:20: 'Helper' is Private to module Shapes\n"
     "test.rbs:16:38: 'Named' is Protected in module Shapes: write Shapes.Named\n"
     "test.rbs:18:19: 'Square' is Protected in module Shapes: write Shapes.Square\n"
     "test.rbs:19:13: 'Helper' is Private to module Shapes\n"
     "test.rbs:25:9: class 'Circle' of module Round is already a global class\n"
     "test.rbs:38:10: 'Keeper' is Private to module Round\n"
     "test.rbs:38:43: 'Keeper' is Private to module Round\n"
     "test.rbs:39:10: 'Keeper' is Private to module Round\n"},
    // Two methods of one name with the same parameter types are refused, whatever their
    // results: in a class (its Shared methods among them), its Constructors, a module, an
    // interface and the program's own methods. The message names where the first one is.
    {"methods_with_the_same_parameters",
     R"(Class Shape
  Function Area() As Double
  End Function
  Function Area() As Integer
  End Function
  Sub Scale(by As Double)
  End Sub
  Shared Sub Scale(factor As Double)
  End Sub
  Sub Constructor(n As Integer)
  End Sub
  Sub Constructor(count As Integer)
  End Sub
End Class
Class Square Inherits Shape
  Function Area() As Double
  End Function
End Class
Module Geometry
  Function Twice(n As Integer) As Integer
  End Function
  Private Function Twice(m As Integer) As Integer
  End Function
End Module
Interface Named
  Function Name() As String
  Function Name() As String
End Interface
Sub Show(s As String)
End Sub
Sub Show(t As String)
End Sub
Print "never"
)",
     "test.rbs:4:12: method 'Area' is already defined at 2:12 with these parameters\n"
     "test.rbs:8:14: method 'Scale' is already defined at 6:7 with these parameters\n"
     "test.rbs:12:7: method 'Constructor' is already defined at 10:7 with these parameters\n"
     "test.rbs:22:20: method 'Twice' is already defined at 20:12 with these parameters\n"
     "test.rbs:27:12: method 'Name' is already defined at 26:12 with these parameters\n"
     "test.rbs:31:5: method 'Show' is already defined at 29:5 with these parameters\n"},
};
// Gives names such as Errors/Refused.WithEveryErrorAndNothingRun/unclosed_string, by which a
// single row can be chosen with --gtest_filter while its message is being worked on.
INSTANTIATE_TEST_SUITE_P(Errors, Refused, ::testing::ValuesIn(kErrors),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- nesting ----

std::string repeated(const std::string& text, int times) {
  // Starts empty and stays so when times is zero or negative, as the loop then makes no pass.
  // joined() leans on that: for a single term it asks for zero repetitions and gets the bare term
  // back.
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Builds a chain with the operator between the terms and not after the last: joined("1", " + ", 3)
// is "1" followed by two copies of " + 1", giving "1 + 1 + 1". With n terms there are n - 1
// operators, which is why the sum of 996 ones prints 996 while it holds 995 plus signs.
std::string joined(const std::string& term, const std::string& op, int terms) {
  // The first term stands outside the repetition, so even a count below one yields a term and
  // never an empty expression.
  return term + repeated(op + term, terms - 1);
}

// Nesting past the parser's limit is refused with one error where the limit is crossed,
// whatever nests: parentheses, signs, Not, calls, blocks, or long chains of operators (whose
// trees are as deep as they are long). Just inside the limit, each runs.
TEST(Nesting, TooDeepIsAnErrorAtItsPlaceAndJustInsideRuns) {
  // One way of nesting, as a recipe instead of a finished text: the same row is written out at
  // three depths, one inside the limit and two past it. The type is local because the table below
  // is its only use.
  struct DeepCase {
    // Goes into SCOPED_TRACE only, so unlike the names of the parameterized tables it may hold
    // spaces.
    const char* name;
    // A std::function, since each row has a lambda of its own type and an array needs one type for
    // all of them. The argument is a measure of depth, not always the count of one token: the row
    // of calls halves it.
    std::function<std::string(int)> program;  // nested this deep
    // Chosen so that the value proves the nesting was evaluated and not skipped: the sum prints
    // the number of its terms, the concatenation its length, and the signs and Nots cancel in
    // pairs.
    std::string out;                          // what it prints just inside the limit
    // The same for both depths past the limit, because the error belongs to the place where the
    // limit is crossed and not to the end of the text. A program nested 100001 deep is thus
    // reported at the same column as one nested 2000 deep.
    std::string where;                        // test.rbs:LINE:COLUMN of the error past it
  };
  // The columns follow from the text. `Dim x As Integer = ` takes 19 characters, so the
  // parentheses start at column 20 and column 1020 is the 1001st of them; column 1019 is the
  // 1000th minus sign. In the sum the plus signs stand at 22, 26, 30 and so on, so 4018 = 22 + 999
  // * 4 is the 1000th. The `&` of the concatenation come every 6 columns from 19, and 19 + 999 * 6
  // = 6013 is again the 1000th.
  const DeepCase cases[] = {
      {"parentheses",
       [](int n) {
         // Opens and closes the same number of parentheses, so the text is well formed at any
         // depth and the limit is the only thing that can be wrong with it.
         return "Dim x As Integer = " + repeated("(", n) + "1" + repeated(")", n) +
                "\nPrint Str(x)\n";
       },
       "1\n", "test.rbs:1:1020"},
      {"unary minus",
       [](int n) { return "Dim x As Integer = " + repeated("-", n) + "1\nPrint Str(x)\n"; }, "1\n",
       "test.rbs:1:1019"},
      {"Not", [](int n) { return "Print Str(" + repeated("Not ", n) + "True)\n"; }, "True\n",
       "test.rbs:1:4003"},
      {"calls",
       [](int n) {
         // Uses n / 2 calls, with the integer division the same on both sides, so an odd n still
         // balances. At n = 2000 these are 1000 calls of four characters each, starting at column
         // 11; the last begins at 11 + 999 * 4 = 4007, the column where the error is expected.
         // Just inside, at n = 996, there are 498 of them, and Abs of -1 stays 1 however often it
         // is applied.
         return "Print Str(" + repeated("Abs(", n / 2) + "-1" + repeated(")", n / 2) + ")\n";
       },
       "1\n", "test.rbs:1:4007"},
      {"If blocks",
       [](int n) {
         return repeated("If True Then\n", n) + "Print \"deep\"\n" + repeated("End If\n", n);
       },
       "deep\n", "test.rbs:1001:4"},
      {"a sum",
       [](int n) { return "Dim x As Integer = " + joined("1", " + ", n) + "\nPrint Str(x)\n"; },
       "996\n", "test.rbs:1:4018"},
      {"a concatenation",
       [](int n) { return "Print Str(Len(" + joined("\"a\"", " & ", n) + "))\n"; }, "996\n",
       "test.rbs:1:6013"},
  };
  // Every recipe is run three times. A failure in one row does not stop the others, because the
  // checks are EXPECTs and the trace names the row.
  for (const DeepCase& c : cases) {
    // Names the row and leaves out the program, which at the greatest depth is hundreds of
    // thousands of characters long and would bury the failure.
    SCOPED_TRACE(c.name);
    // 996 is an even number, and it has to be: an odd count of minus signs would print -1 and an
    // odd count of Nots False. It also divides evenly for the row of calls. It stays a little
    // under the crossing points of the table, since the statement and the call of Str around the
    // nested part add some depth of their own.
    Outcome inside = run(c.program(996));
    // Cuts the error text to its first 200 characters, which hold the position and message of the
    // first error; the rest could be long if the parser lost its way in so large a program.
    EXPECT_EQ(inside.status, 0) << inside.err.substr(0, 200);
    EXPECT_EQ(inside.out, c.out);
    // The first depth goes modestly past the limit, the second a hundred times as far. The second
    // shows that the parser stops where it crosses the limit: recursing once per level through all
    // of them would ask for a great deal of native stack. Neither program is evaluated, so it does
    // not matter that 100001 is odd.
    for (int n : {2000, 100001}) {
      Outcome deep = run(c.program(n));
      EXPECT_EQ(deep.status, 2);
      EXPECT_EQ(deep.out, "");
      // Equality with a single line, so the parser has to give up after this error. Reporting the
      // tokens that follow, or the blocks left open at that point, would add lines and fail.
      EXPECT_EQ(deep.err, c.where + ": nesting too deep\n");
    }
  }
}

// Host code that re-enters itself through a plug-in spends native stack at each level beyond
// its own frames; it ends in a StackOverflowException that host code catches, not a crash.
TEST(Nesting, ReenteringThroughAPluginIsACatchableStackOverflow) {
  // Each level goes from host code into the plug-in's Fire and back into host code through the
  // event Measure, so no level is a plain host call. The program counts the levels in Depth and
  // tests only for more than 100: the exact number depends on how much native stack one round trip
  // takes, which may differ between builds.
  Outcome probe =
      run("Class Again Inherits LangProbe\n  Dim Depth As Integer\n  Event Measure(x As Double) As "
          "Double\n    Depth = Depth + 1\n    Return Fire(x)\n  End Event\nEnd Class\n"
          "Dim a As New Again(0)\nTry\n  Print Str(a.Fire(1))\nCatch e As StackOverflowException\n"
          "  Print \"caught \" + Str(a.Depth > 100)\nEnd Try\n");
  // The exception rises through as many plug-in calls as there were levels before the Catch of the
  // main program takes it. Status 0 says that it arrived as an ordinary host exception and that
  // the program went on to its end.
  EXPECT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.out, "caught True\n");
  // Arguments, results and the instance itself are held at each of the levels the exception
  // leaves, so a reference lost in unwinding one level would be multiplied by the depth and show
  // here.
  EXPECT_EQ(probe.live_objects, 0);

  // An Evaluate that draws its own shading again, for every sample Quartz asks of it.
  Outcome shading = run(
      "Class Again Inherits CGFunctionQVR\n  Dim Depth As Integer\n"
      "  Event Evaluate(Input As MemoryBlock, Output As MemoryBlock)\n    Depth = Depth + 1\n"
      "    Output.SingleValue(12) = 1\n    ctx.DrawShading(shading)\n  End Event\nEnd Class\n"
      "Dim space As CGColorSpaceQVR = CGColorSpaceCreateDeviceRGBQVR\nDim pixels As New "
      "MemoryBlock(64)\n"
      "Dim ctx As CGBitmapContextQVR = CGBitmapContextCreateQVR(pixels, 4, 4, 8, 16, space, 1)\n"
      "Dim domain As New MemoryBlock(8)\ndomain.SingleValue(4) = 1\n"
      "Dim range As New MemoryBlock(32)\nFor i As Integer = 0 To 3\n  range.SingleValue(i * 8 "
      "+ 4) = 1\nNext\nDim again As New Again\nagain.Create(1, domain, 4, range)\n"
      "Dim shading As CGShadingQVR = CGShadingCreateAxialQVR(space, New CGPointQVR(0, 0), New "
      "CGPointQVR(4, 0), again, False, False)\n"
      "Try\n  ctx.DrawShading(shading)\nCatch e As StackOverflowException\n"
      "  Print \"caught \" + Str(again.Depth > 100)\nEnd Try\nctx.DrawShading(Nil)\n"
      "Print \"goes on\"\n",
      {}, Plugins::standard);
  // Here the way back into host code is a callback of a Quartz shading: drawing asks Evaluate for
  // a sample, and Evaluate draws the same shading again. The probe plug-in has no such class, so
  // this program runs with the standard set.
  EXPECT_EQ(shading.status, 0) << shading.err;
  // The second line comes from a DrawShading(Nil) after the overflow was caught, on the very
  // context that was being drawn into at every level. It shows that the unwinding left context and
  // program in a state in which further calls are accepted.
  EXPECT_EQ(shading.out, "caught True\ngoes on\n");
  EXPECT_EQ(shading.live_objects, 0);
}

// ---- exceptions nobody catches ----

TEST(Unhandled, ExceptionPrintsFileLineClassAndMessage) {
  Outcome o = run("Print \"start\"\nDim p As LangProbe\n\nPrint Str(p.Value)\nPrint \"never\"\n");
  EXPECT_EQ(o.status, 1);
  // What was printed before the exception is kept, and the Print after the failing line leaves
  // nothing: an uncaught exception ends the program where it is.
  EXPECT_EQ(o.out, "start\n");
  // rfind with start position 0 can only match at the very beginning, so comparing with 0 asks
  // whether the text starts with this prefix. The wording after the colon and the trace are left
  // open here; other tests fix them.
  EXPECT_EQ(o.err.rfind("test.rbs:4: NilObjectException: ", 0), 0u) << o.err;
}

// Under the message, each call the exception left: the method and the line it was at.
TEST(Unhandled, ExceptionPrintsTheCallsItLeft) {
  // Outer hands 4 on to Inner, which writes the four bytes of a Long at offset 4 of a MemoryBlock
  // of 2 bytes. The call in the main program discards the function's result with Call, so there
  // are three frames to report: Inner, Outer and the program itself.
  Outcome o =
      run("Sub Inner(n As Integer)\n  Dim m As New MemoryBlock(2)\n  m.Long(n) = 1\nEnd Sub\n"
          "Function Outer(n As Integer) As Integer\n  Inner n\n  Return 1\nEnd Function\n"
          "Print \"start\"\nCall Outer(4)\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "start\n");
  // Compared in full. The first line names the place of the failure; below it the calls stand from
  // the innermost outwards, each with its declaration and the line it had reached: 3 for the
  // write, 6 for `Inner n`, 10 for `Call Outer(4)`. The first frame repeats the line of the
  // message, since it is where the exception arose.
  EXPECT_EQ(o.err,
            "test.rbs:3: OutOfBoundsException: offset 4 and 4 bytes lie outside the MemoryBlock of "
            "2 bytes\n"
            "  in Inner(n As Integer) at test.rbs:3\n"
            "  in Outer(n As Integer) As Integer at test.rbs:6\n"
            "  in the main program at test.rbs:10\n");
}

// A Shared property's initial value is given before the first statement, which never runs.
TEST(Unhandled, ExceptionInASharedInitialValueStopsTheProgramBeforeItStarts) {
  // The class stands after the Print in the source, yet its initial value is computed first, so
  // the order of the text does not decide. The value is refused by the MemoryBlock itself, which
  // cannot have -1 bytes.
  Outcome o = run("Print \"start\"\nClass K\n  Shared M As New MemoryBlock(-1)\nEnd Class\n");
  EXPECT_EQ(o.status, 1);
  // Empty although Print is the first line of the program. This tells an exception before the
  // start from one during it; the status is 1 in both cases, because the checker had accepted the
  // program.
  EXPECT_EQ(o.out, "");
  // The initial values have a frame of their own in the trace, named after the class, because no
  // method of the program was running. The main program is shown at the line where class K begins,
  // 2, and the failing declaration lies on 3.
  EXPECT_EQ(o.err,
            "test.rbs:3: OutOfBoundsException: a MemoryBlock of -1 bytes\n"
            "  in the initial values of the Shared properties of K at test.rbs:3\n"
            "  in the main program at test.rbs:2\n");
  // The object whose construction failed must not be counted either, nor anything the class had
  // set up for its Shared properties by then.
  EXPECT_EQ(o.live_objects, 0);
}

// Through a plug-in: the event that raised, the method that called the plug-in, the program.
TEST(Unhandled, ExceptionPrintsTheCallsItLeftThroughAPlugin) {
  // Two things are called Measure here, the event of the subclass and a Sub of the program, and
  // they are on the stack at the same time with the plug-in's Fire between them. The trace has to
  // tell them apart.
  Outcome o =
      run("Class Failing Inherits LangProbe\n  Event Measure(x As Double) As Double\n    Raise New "
          "UnsupportedOperationException\n  End Event\nEnd Class\n"
          "Sub Measure(p As LangProbe)\n  Print Str(p.Fire(1))\nEnd Sub\n"
          "Dim f As New Failing(0)\nMeasure f\n");
  EXPECT_EQ(o.status, 1);
  // Only the beginning is compared, since the program sets no message and the trace is looked at
  // separately below. The line is the one of the Raise inside the event, not that of the call into
  // the plug-in.
  EXPECT_EQ(o.err.rfind("test.rbs:3: UnsupportedOperationException: ", 0), 0u) << o.err;
  EXPECT_NE(o.err.find("\n  in Failing.Measure(x As Double) As Double at test.rbs:3\n"
                       "  in Measure(p As LangProbe) at test.rbs:7\n"
                       "  in the main program at test.rbs:10\n"),
            std::string::npos)
      << o.err;
  // The exception crossed the plug-in's native code on its way out. Objects that the plug-in or
  // the interpreter held for the call have to be given back on that path too.
  EXPECT_EQ(o.live_objects, 0);
}

// The opposite direction to the test before: the exception starts in the plug-in and host code is
// left by it. The plug-in has no host line to offer, so the report has to use the line of the host
// statement that called it.
TEST(Unhandled, PluginExceptionArrivesAtTheCallThatRaisedIt) {
  Outcome o =
      run("Dim p As New LangProbe(0)\nSub Deep(q As LangProbe)\n  q.Fail \"deep down\"\nEnd "
          "Sub\nDeep p\n");
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err,
            "test.rbs:3: LangProbeError: deep down\n  in Deep(q As LangProbe) at test.rbs:3\n"
            "  in the main program at test.rbs:5\n");
}

// What only the run can tell (an Object that is not a LangProbe) is refused by the runtime.
TEST(Unhandled, TypeMismatchNamesTheDeclaration) {
  // o is declared as Object, and an Object might well hold a LangProbe, so the checker lets the
  // call pass. That it holds a MemoryBlock is known only once the program runs.
  Outcome o =
      run("Dim p As New LangProbe(0)\nDim o As Object = New MemoryBlock(4)\nPrint \"before\"\n"
          "p.Advance o\n");
  EXPECT_EQ(o.status, 1);
  // The line printed before the call proves that the refusal came during the run. With status 2
  // and no output the mismatch would have been found by the checker, which is a different test.
  EXPECT_EQ(o.out, "before\n");
  EXPECT_EQ(o.err.rfind("test.rbs:4: TypeMismatchException: ", 0), 0u) << o.err;
  // The message quotes the declaration of the method that was called, so the reader sees which
  // parameter was meant. Only its presence is asked for; the words around it are fixed by the row
  // overloads_chosen_at_run_time for another method.
  EXPECT_NE(o.err.find("Advance(byref probe as LangProbe)"), std::string::npos) << o.err;
}

// No Try in the program, in contrast to the row recursion_gives_back_its_frames, which catches the
// same exception and recurses again. Each call still has an addition to do after it returns, so
// the calls really pile up and none can be replaced by a jump.
TEST(Unhandled, EndlessRecursionIsAStackOverflowNotACrash) {
  Outcome o =
      run("Function Down(n As Integer) As Integer\n  Return Down(n + 1) + 1\nEnd Function\nPrint "
          "Str(Down(0))\n");
  EXPECT_EQ(o.status, 1);
  // The beginning of the report is enough. How deep the recursion came, and with it what the trace
  // below looks like, is not something this test wants to fix.
  EXPECT_EQ(o.err.rfind("test.rbs:2: StackOverflowException: ", 0), 0u) << o.err;
  // Thousands of frames are left at once; this asks that none of them keeps a reference behind.
  EXPECT_EQ(o.live_objects, 0);
}

// In the tight shapes of loops (an element of a local array read or written at the counter, a
// method of a local object) an exception still names its line and the calls it left.
TEST(Unhandled, ExceptionsInLoopsNameTheirLines) {
  // An unnamed struct, as the rows are used only in the loop below. Each row has the whole error
  // text, so both the line inside the loop and the line of the call are compared.
  struct {
    const char* source;
    // In the first row v has the indexes 0 to 2 and the loop runs to 3, so the failure comes on
    // the fourth pass, after three good ones. In the second the loop counts down from 3 and fails
    // on its first pass. In the third the local object was never made, and the call of its method
    // fails at once.
    const char* err;
  } cases[] = {
      {"Function Sum(n As Integer) As Double\n  Dim v(2) As Double\n  Dim t As Double\n"
       "  For i As Integer = 0 To n\n    t = t + v(i)\n  Next\n  Return t\nEnd Function\n"
       "Print Str(Sum(3))\n",
       "test.rbs:5: OutOfBoundsException: index 3 is outside the array (Ubound 2)\n"
       "  in Sum(n As Integer) As Double at test.rbs:5\n  in the main program at test.rbs:9\n"},
      {"Sub Fill(n As Integer)\n  Dim v(2) As Integer\n  For i As Integer = n DownTo 0\n"
       "    v(i) = i\n  Next\nEnd Sub\nFill 3\n",
       "test.rbs:4: OutOfBoundsException: index 3 is outside the array (Ubound 2)\n"
       "  in Fill(n As Integer) at test.rbs:4\n  in the main program at test.rbs:7\n"},
      {"Class C\n  Sub Go()\n  End Sub\nEnd Class\nSub Run()\n  Dim c As C\n"
       "  For i As Integer = 1 To 2\n    c.Go\n  Next\nEnd Sub\nRun\n",
       "test.rbs:8: NilObjectException: method Go was called on Nil\n  in Run() at test.rbs:8\n"
       "  in the main program at test.rbs:11\n"},
  };
  for (const auto& c : cases) {
    Outcome o = run(c.source);
    // The source is shown with a wrong status, because the rows have no names of their own to tell
    // which one failed.
    EXPECT_EQ(o.status, 1) << c.source;
    EXPECT_EQ(o.err, c.err);
    // Leaving a loop through an exception skips whatever the loop does at its regular end, so the
    // local array and the loop's own values have to be given back by the unwinding.
    EXPECT_EQ(o.live_objects, 0);
  }
}

// Both integer operators that divide are tried, `\` under a Try and `Mod` without one. The
// machine's own division by zero would end the process; here it has to become a host exception
// before the division is carried out.
TEST(Unhandled, IntegerDivisionByZeroIsAnExceptionNotACrash) {
  Outcome o =
      run("Dim zero As Integer\nTry\n  Print Str(1 \\ zero)\nCatch e As DivisionByZeroException\n  "
          "Print \"caught\"\nEnd Try\n"
          "Print Str(5 Mod zero)\n");
  EXPECT_EQ(o.status, 1);
  // The first exception was caught and the program went on after End Try, so the second one arises
  // in a program that has already handled one of the same kind.
  EXPECT_EQ(o.out, "caught\n");
  EXPECT_EQ(o.err.rfind("test.rbs:7: DivisionByZeroException: ", 0), 0u) << o.err;
}

// ---- folder items ----

std::string current_directory() {
  // Large enough for ordinary paths. getcwd returns null when the path does not fit or cannot be
  // read, and the function then answers "?", a text no real path equals, so the comparisons fail
  // visibly and no null pointer is turned into a string.
  char cwd[4096];
  // The result is converted to std::string while the buffer still exists; returning the pointer
  // itself would leave it aimed at a local array.
  return getcwd(cwd, sizeof cwd) ? cwd : "?";
}

// Each path is written in host code, normalised by FolderItem and printed. Components `.` vanish,
// `..` takes its predecessor away, repeated and trailing slashes shrink, and a relative path is
// placed under the current directory. None of the files needs to exist, since only the text of the
// path is asked for.
TEST(FolderItems, PathsHoldNoDotComponentsOrDoubledSlashes) {
  struct PathCase {
    // Host source and not a path: it is pasted after `Dim f As FolderItem = `, so its quotes are
    // those of the host language.
    const char* item;  // a FolderItem expression
    // A std::string, because most expectations are put together at run time from the directory the
    // tests were started in.
    std::string path;  // its NativePath
  };
  // The host program runs inside the test process, so both see the same current directory and the
  // expectation can be computed here.
  const std::string cwd = current_directory();
  // Everything before the last slash, which is the parent. For a directory directly below the
  // root, such as /work, that is the empty string, and the row for `..` turns it into "/" where it
  // is used.
  const std::string up = cwd.substr(0, cwd.rfind('/'));
  // `GetFolderItem("./a//b/./c/")` shows most of the rules at once: the leading dot gives the
  // current directory, the doubled slash and the inner dot leave nothing, the last slash is
  // dropped, and a/b/c remains under it. In `/../x/./y` the two dots have no component to take
  // away at the root and are simply lost, giving /x/y.
  const PathCase cases[] = {
      {"SpecialFolder.CurrentWorkingDirectory.Child(\"pie.png\")", cwd + "/pie.png"},
      {"SpecialFolder.CurrentWorkingDirectory", cwd},
      {"GetFolderItem(\"\")", cwd},
      {"GetFolderItem(\"./a//b/./c/\")", cwd + "/a/b/c"},
      {"GetFolderItem(\"a/../b\")", cwd + "/b"},
      {"GetFolderItem(\"..\")", up.empty() ? "/" : up},
      {"GetFolderItem(\"/../x/./y\")", "/x/y"},
      {"GetFolderItem(\"//\")", "/"},
      {"New FolderItem(\"/tmp/./q\").Child(\"r\")", "/tmp/q/r"},
  };
  for (const PathCase& c : cases) {
    SCOPED_TRACE(c.item);
    // The first piece is made a std::string explicitly, since two character pointers cannot be
    // joined with +; after that the rest is appended to it.
    Outcome o = run(std::string("Dim f As FolderItem = ") + c.item +
                    "\nPrint f.NativePath\nPrint f.ShellPath\n");
    EXPECT_EQ(o.err, "");
    // The path is expected twice because the program prints NativePath and ShellPath, and for
    // these items both have to give the same text.
    EXPECT_EQ(o.out, c.path + "\n" + c.path + "\n");
  }
}

// Folder items list, copy, move and delete what lies in a folder of the test's own; each
// operation leaves its LastErrorCode, and what is on disk afterwards is checked.
TEST(FolderItems, ListCopyMoveAndDeleteWithTheirErrorCodes) {
  // Its path reaches the program as Args(0), and every item the program touches is a Child of
  // that. Working in a folder that starts out empty is what makes the counts exact: dir.Count is 1
  // after the one folder Sub was made.
  test_support::TemporaryFolder folder;
  Outcome o = run(
      "Dim dir As FolderItem = GetFolderItem(Args(0))\n"
      "Dim inner As FolderItem = dir.Child(\"Sub\")\n"
      "inner.CreateAsFolder\n"
      "Print Str(inner.Directory) + \" \" + Str(inner.LastErrorCode)\n"
      "inner.CreateAsFolder\n"
      "Print Str(inner.LastErrorCode)\n"
      "For Each n As String In Array(\"b.txt\", \"A.txt\", \"c.txt\")\n"
      "  Dim t As TextOutputStream = inner.Child(n).CreateTextFile\n"
      "  t.Write n\n"
      "  t.Close\n"
      "Next\n"
      "Print Str(inner.Count) + \" \" + Str(dir.Count) + \" \" + "
      "Str(inner.Child(\"A.txt\").Count)\n"
      "For i As Integer = 1 To inner.Count\n"
      "  Print inner.Item(i).Name + \" \" + Str(inner.Item(i).Length)\n"
      "Next\n"
      "Print Str(inner.Item(0) Is Nil) + \" \" + Str(inner.Item(4) Is Nil)\n"
      "Dim a As FolderItem = inner.Child(\"A.txt\")\n"
      "a.Permissions = &o640\n"
      "Print Oct(a.Permissions) + \" \" + Str(a.IsReadable) + \" \" + Str(a.IsWriteable)\n"
      "Print Str(inner.Child(\"none\").IsReadable) + \" \" + "
      "Str(dir.Child(\"no\").Child(\"x\").IsWriteable)\n"
      "Dim d As Date = a.ModificationDate\n"
      "Dim now As New Date\n"
      "Print Str(Abs(now.TotalSeconds - d.TotalSeconds) < 100) + \" \" + "
      "Str(dir.Child(\"none\").ModificationDate Is Nil)\n"
      "a.Permissions = &o604\n"
      "a.CopyFileTo dir\n"
      "Print Str(a.LastErrorCode) + \" \" + Str(dir.Child(\"A.txt\").Exists) + \" \" + "
      "Oct(dir.Child(\"A.txt\").Permissions)\n"
      "a.CopyFileTo dir\n"
      "Print Str(a.LastErrorCode)\n"
      "inner.Child(\"b.txt\").MoveFileTo dir.Child(\"moved.txt\")\n"
      "Print Str(inner.Child(\"b.txt\").Exists) + \" \" + Str(dir.Child(\"moved.txt\").Length)\n"
      "inner.CopyFileTo dir.Child(\"Copy\")\n"
      "Print Str(inner.LastErrorCode) + \" \" + Str(dir.Child(\"Copy\").Count)\n"
      "Dim n As FolderItem = dir.Child(\"none\")\n"
      "n.MoveFileTo dir.Child(\"x\")\n"
      "Print Str(n.LastErrorCode)\n"
      "a.MoveFileTo dir.Child(\"nofolder\").Child(\"a\")\n"
      "Print Str(a.LastErrorCode)\n"
      "inner.CopyFileTo inner.Child(\"Deeper\")\n"
      "Print Str(inner.LastErrorCode) + \" \" + Str(inner.Child(\"Deeper\").Exists)\n"
      "inner.Delete\n"
      "Print Str(inner.LastErrorCode) + \" \" + Str(inner.Exists)\n",
      {folder.path()});
  // Operations that fail on files do not raise anything here: they leave a number in LastErrorCode
  // and the program goes on. An exception from any of them would end the program and show in this
  // text.
  EXPECT_EQ(o.err, "");
  // The numbers can be followed through the program. Making Sub twice gives 0 and then 105; so
  // does copying A.txt twice into the same folder. Moving an item that does not exist gives 102,
  // moving into a folder that does not exist 101, copying a folder into itself 106 with nothing
  // made. Deleting Sub while it still holds files gives 105 and leaves it there. Each file has
  // length 5, because its contents are its own name.
  EXPECT_EQ(o.out,
            "True 0\n"
            "105\n"
            "3 1 0\n"
            "A.txt 5\n"
            "b.txt 5\n"
            "c.txt 5\n"
            "True True\n"
            "640 True True\n"
            "False False\n"
            "True True\n"
            "0 True 604\n"
            "105\n"
            "False 5\n"
            "0 2\n"
            "102\n"
            "101\n"
            "106 False\n"
            "105 True\n");
  // FolderItems, streams and dates were made by the dozen, many of them as the unnamed middle of
  // an expression such as `dir.Child("no").Child("x")`.
  EXPECT_EQ(o.live_objects, 0);
  using Names = std::vector<std::string>;
  // Takes its list by value, sorts the copy and returns it, so the results can be compared
  // although a directory hands out its entries in no promised order. The order is by byte, with
  // capitals first, which is why moved.txt is the last name in the list below.
  auto sorted = [](Names names) {
    std::sort(names.begin(), names.end());
    return names;
  };
  // Looks at the disk without going through the code under test. Copy, Sub and moved.txt are there
  // along with the copy of A.txt, and nothing remains from the refused operations: no x, no
  // nofolder.
  EXPECT_EQ(sorted(test_support::directory_entries(folder.path())),
            (Names{"A.txt", "Copy", "Sub", "moved.txt"}));
  // Two files and not three, since b.txt had been moved out of Sub before the folder was copied.
  EXPECT_EQ(sorted(test_support::directory_entries(folder.file("Copy"))),
            (Names{"A.txt", "c.txt"}));
  // The moved file got a new name but kept the contents written under the old one, so its text is
  // still b.txt.
  EXPECT_EQ(test_support::file_contents(folder.file("moved.txt")), "b.txt");
}

// The user's special folders lie where a Mac keeps them, under the home folder.
TEST(FolderItems, TheUsersSpecialFoldersAreInTheHomeFolder) {
  // A folder made for this test plays the user's home, so the result does not depend on who runs
  // the tests.
  test_support::TemporaryFolder home;
  // Null when HOME is not set at all, which is a different state from being set to nothing. The
  // end of the test needs the distinction to put back exactly what was there.
  const char* before = std::getenv("HOME");
  // Copied before setenv is called, because the text getenv points at may be changed or released
  // by it. After that point the pointer is only compared with null and no longer read.
  std::string saved = before ? before : "";
  // Changes the environment of the whole test process, from which the program run in it takes the
  // home folder. The last argument allows an existing value to be replaced.
  setenv("HOME", home.path().c_str(), 1);
  // Pairs the name of a SpecialFolder member with the part of its path below home. For UserHome
  // that part is empty, so the expected path is the home folder without a slash at the end.
  struct Place {
    const char* folder;
    const char* inside;
  };
  const Place places[] = {{"UserHome", ""},
                          {"Desktop", "/Desktop"},
                          {"Documents", "/Documents"},
                          {"ApplicationData", "/Library/Application Support"},
                          {"Preferences", "/Library/Preferences"}};
  for (const Place& place : places) {
    SCOPED_TRACE(place.folder);
    // The folders under the home are not created by the test, so the paths have to be given for
    // folders that do not exist as well.
    Outcome o = run(std::string("Print SpecialFolder.") + place.folder + ".ShellPath\n");
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, home.path() + place.inside + "\n");
  }
  // Reached on failure too, since the checks above are EXPECTs and do not return from the test.
  // Setting an empty value where there was none would leave later tests in an environment they did
  // not start with, hence the two branches.
  if (before)
    setenv("HOME", saved.c_str(), 1);
  else
    unsetenv("HOME");
}

// Both ways of giving a name that is not one: nothing at all, and a text with a slash in it, which
// would be two components. Each is run under a Try and again without one, so that the exception is
// tested as something host code can handle and as an ending of the program.
TEST(FolderItems, AChildWithoutANameIsAnExceptionHostCodeCanCatch) {
  // The strings include the quotes of the host language, as they are pasted between the
  // parentheses of Child.
  for (const char* name : {"\"\"", "\"a/b\""}) {
    SCOPED_TRACE(name);
    Outcome caught =
        run(std::string("Try\n  Dim f As FolderItem = SpecialFolder.Temporary.Child(") + name +
            ")\n  Print \"made\"\nCatch e As UnsupportedOperationException\n  Print "
            "\"refused\"\nEnd Try\n");
    EXPECT_EQ(caught.status, 0) << caught.err;
    // The exception has to come out of Child itself: the assignment is not completed and the Print
    // after it is skipped.
    EXPECT_EQ(caught.out, "refused\n");
    Outcome unhandled = run(std::string("Print \"start\"\nDim f As FolderItem = "
                                        "SpecialFolder.Temporary.Child(") +
                            name + ")\n");
    EXPECT_EQ(unhandled.status, 1);
    EXPECT_EQ(unhandled.err.rfind("test.rbs:2: UnsupportedOperationException: ", 0), 0u)
        << unhandled.err;
    // The FolderItem of the temporary folder, on which Child was called, is an unnamed object in
    // the middle of the expression and has to be given back although the call never returned.
    EXPECT_EQ(unhandled.live_objects, 0);
  }
}

// Streams write into a folder of the test's own and read back what they wrote; the bytes on
// disk are checked too.
TEST(Streams, BinaryStreamsReadAndWriteNumbersInEitherByteOrder) {
  // The program writes one number of each kind, reads them back in both byte orders, shortens the
  // file, and then opens it again for reading only and for writing. The folder comes in as
  // Args(0), so the file can be looked at from outside once the program has ended.
  test_support::TemporaryFolder folder;
  Outcome o =
      run("Dim f As FolderItem = GetFolderItem(Args(0)).Child(\"data.bin\")\n"
          "Dim b As BinaryStream = f.CreateBinaryFile(\"\")\n"
          "b.WriteInt32 &h01020304\n"
          "b.LittleEndian = True\n"
          "b.WriteInt32 &h01020304\n"
          "b.WriteInt16 -2\n"
          "b.WriteUInt8 200\n"
          "b.WriteDouble 2.5\n"
          "b.WriteSingle 0.25\n"
          "b.WriteBoolean True\n"
          "b.WritePString \"hi\"\n"
          "b.Write \"end\"\n"
          "Print Str(b.Position) + \" \" + Str(b.Length) + \" \" + Str(b.EOF)\n"
          "b.Position = 0\n"
          "Print Str(b.ReadUInt8) + \" \" + Str(b.ReadByte) + \" \" + Str(b.ReadInt16)\n"
          "b.LittleEndian = False\n"
          "b.Position = 4\n"
          "Print Hex(b.ReadInt32)\n"
          "b.LittleEndian = True\n"
          "Print Str(b.ReadInt16) + \" \" + Str(b.ReadUInt8) + \" \" + Str(b.ReadDouble) + \" \" + "
          "Str(b.ReadSingle) + \" \" + Str(b.ReadBoolean)\n"
          "Print b.ReadPString + \" \" + b.Read(10) + \" \" + Str(b.EOF)\n"
          "Print Str(b.ReadInt32) + \" \" + Str(b.EOF)\n"
          "b.Length = 13\n"
          "Print Str(b.Length) + \" \" + Str(b.Position)\n"
          "b.Close\n"
          "Try\n"
          "  b.WriteInt32 1\n"
          "Catch e As IOException\n"
          "  Print e.Message\n"
          "End Try\n"
          "Dim r As BinaryStream = f.OpenAsBinaryFile(False)\n"
          "Try\n"
          "  r.WriteInt32 1\n"
          "Catch e As IOException\n"
          "  Print e.Message\n"
          "End Try\n"
          "Print Hex(r.ReadUInt32) + \" \" + Str(r.ReadInt32) + \" \" + Str(r.ReadUInt32)\n"
          "Dim w As BinaryStream = f.OpenAsBinaryFile(True)\n"
          "w.Position = 2\n"
          "w.WriteUInt16 &hFFFF\n"
          "w.Close\n"
          "Print Str(GetFolderItem(Args(0)).OpenAsBinaryFile Is Nil) + \" \" + "
          "Str(GetFolderItem(Args(0)).Child(\"none\").OpenAsBinaryFile(True) Is Nil)\n",
          {folder.path()});
  EXPECT_EQ(o.err, "");
  // The length 30 is 4 + 4 + 2 + 1 + 8 + 4 + 1, then 3 for the text hi with its length byte, then
  // 3 for end. The stream starts with the high byte first, so the file begins 01 02 03 04; read
  // with the low byte first, the third and fourth make 03 + 04 * 256 = 1027. At the end of the
  // file ReadInt32 gives 0 and EOF stays True, and setting Length to 13 takes Position along.
  EXPECT_EQ(o.out,
            "30 30 True\n1 2 1027\n4030201\n-2 200 2.5 0.25 True\nhi end True\n0 True\n13 13\n"
            "WriteInt32: the stream is closed\nWriteInt32: the stream was opened for reading "
            "only\n1020304 67305985 4278175744\nTrue True\n");
  // The stream r is never closed by the program; it and the others still have to go when their
  // variables do.
  EXPECT_EQ(o.live_objects, 0);
  // What is left after the cut to 13 bytes: the first number with its last two bytes overwritten
  // by FF FF, the same number low byte first, -2, 200, and the first two bytes of the Double 2.5,
  // which are zero. The length is given explicitly because a string built from the literal alone
  // would end at the first zero byte.
  EXPECT_EQ(test_support::file_contents(folder.file("data.bin")),
            std::string("\x01\x02\xff\xff\x04\x03\x02\x01\xfe\xff\xc8\x00\x00", 13));
}

// Three values that need all 64 bits: one above the range of an Integer, a negative one, and the
// largest unsigned one. The byte order is switched between the writes and must be switched in the
// same way between the reads, or the bytes would come back reversed.
TEST(Streams, BinaryStreamsReadAndWrite64BitNumbers) {
  test_support::TemporaryFolder folder;
  Outcome o =
      run("Dim f As FolderItem = GetFolderItem(Args(0)).Child(\"w.bin\")\n"
          "Dim b As BinaryStream = f.CreateBinaryFile(\"\")\n"
          "Dim big As Int64 = 1234567890123\n"
          "b.WriteInt64 big\n"
          "b.LittleEndian = True\n"
          "b.WriteInt64 -2\n"
          "b.WriteUInt64 &hFFFFFFFFFFFFFFFF\n"
          "b.Position = 0\n"
          "b.LittleEndian = False\n"
          "Dim back As Int64 = b.ReadInt64\n"
          "b.LittleEndian = True\n"
          "Dim minus As Int64 = b.ReadInt64\n"
          "Dim top As UInt64 = b.ReadUInt64\n"
          "Print Str(back) + \" \" + Str(minus) + \" \" + Str(top) + \" \" + Str(b.Length)\n",
          {folder.path()});
  EXPECT_EQ(o.err, "");
  // 24 is three times eight bytes. The last number comes back as 18446744073709551615, which would
  // print as -1 if the unsigned read went through a signed type on its way.
  EXPECT_EQ(o.out, "1234567890123 -2 18446744073709551615 24\n");
  // 1234567890123 is 11F71FB04CB in hexadecimal and fills its eight bytes with zeros in front; -2
  // is stored low byte first and so starts with FE. Again the length has to be stated, this time
  // because the very first byte is zero.
  EXPECT_EQ(test_support::file_contents(folder.file("w.bin")),
            std::string("\x00\x00\x01\x1f\x71\xfb\x04\xcb\xfe\xff\xff\xff\xff\xff\xff\xff"
                        "\xff\xff\xff\xff\xff\xff\xff\xff",
                        24));
}

// Read(n) counts characters and not bytes. The text holds an e with an acute accent, two bytes in
// UTF-8, and a euro sign, three bytes, placed so that each would be cut apart if the counts were
// taken as bytes.
TEST(Streams, TextInputStreamsReadCharactersOfTheirEncoding) {
  test_support::TemporaryFolder folder;
  Outcome o =
      run("Dim f As FolderItem = GetFolderItem(Args(0)).Child(\"r.txt\")\n"
          "Dim t As TextOutputStream = f.CreateTextFile\n"
          "t.Write \"h\" + Chr(233) + \"llo w\" + Chr(8364) + \"rld\"\n"
          "t.Close\n"
          "Dim i As TextInputStream = f.OpenAsTextFile\n"
          "Print i.Read(3) + \"|\" + i.Read(4) + \"|\" + i.Read(100) + \"|\" + Str(i.EOF)\n"
          "i.Close\n"
          "i = f.OpenAsTextFile\n"
          "Dim bytes As String = i.Read(2, Encodings.ISOLatin1)\n"
          "Print Str(LenB(bytes)) + \" \" + Str(Encoding(bytes) = Encodings.ISOLatin1)\n",
          {folder.path()});
  EXPECT_EQ(o.err, "");
  // Read(3) gives h, the accented letter and l, four bytes in all; Read(4) the next four
  // characters; Read(100) what is left, without complaint, and EOF is then True. Asked for two
  // characters of ISOLatin1, where a character is one byte, the same file gives exactly two bytes,
  // and the string remembers that encoding.
  EXPECT_EQ(o.out, "h\u00e9l|lo w|\u20acrld|True\n2 True\n");
}

// Writes a file whose lines end in three different ways and reads it line by line. The delimiter
// is changed halfway, the second half is appended by another stream in another encoding, and one
// carriage return is written as plain text.
TEST(Streams, TextStreamsWriteAndReadLinesInAnEncoding) {
  test_support::TemporaryFolder folder;
  Outcome o =
      run("Dim dir As FolderItem = GetFolderItem(Args(0))\n"
          "Dim t As TextOutputStream = dir.Child(\"t.txt\").CreateTextFile\n"
          "t.WriteLine \"one\"\n"
          "t.Write \"tw\"\n"
          "t.WriteLine \"o\"\n"
          "t.Delimiter = Chr(13) + Chr(10)\n"
          "t.WriteLine \"three\"\n"
          "t.WriteLine\n"
          "t.Close\n"
          "t = dir.Child(\"t.txt\").AppendToTextFile\n"
          "t.Encoding = Encodings.MacRoman\n"
          "t.Write \"caf\" + Chr(233) + Chr(13) + \"last\"\n"
          "t.Close\n"
          "Dim i As TextInputStream = dir.Child(\"t.txt\").OpenAsTextFile\n"
          "While Not i.EOF\n"
          "  Print \"[\" + i.ReadLine + \"]\"\n"
          "Wend\n"
          "i.Close\n"
          "i = dir.Child(\"t.txt\").OpenAsTextFile\n"
          "i.Encoding = Encodings.MacRoman\n"
          "Dim all As String = i.ReadAll\n"
          "Print Str(LenB(all)) + \" \" + Str(Encoding(all) = Encodings.MacRoman) + \" \" + "
          "Str(InStr(ConvertEncoding(all, Encodings.UTF8), \"caf\" + Chr(233)))\n"
          "i.Close\n"
          "Try\n"
          "  Print i.ReadLine\n"
          "Catch e As IOException\n"
          "  Print e.Message\n"
          "End Try\n"
          "Print Str(dir.Child(\"missing.txt\").OpenAsTextFile Is Nil) + \" \" + "
          "Str(dir.OpenAsTextFile Is Nil) + \" \" + Str(dir.CreateTextFile Is Nil)\n",
          {folder.path()});
  EXPECT_EQ(o.err, "");
  // ReadLine accepts a line feed, a carriage return, and the two together as one end, so the CR LF
  // pairs give no extra empty line; the one empty pair of brackets is the bare WriteLine. The
  // total is 4 + 4 + 7 + 2 + 5 + 4 = 26 bytes, and the word caf starts after the first 17 of them,
  // at 18. The byte 8E is printed as it is, since that stream had been given no encoding.
  EXPECT_EQ(o.out,
            "[one]\n[two]\n[three]\n[]\n[caf\x8e]\n[last]\n26 True 18\n"
            "ReadLine: the stream is closed\nTrue True True\n");
  // Covers the streams too that were replaced by assigning a new one to the same variable.
  EXPECT_EQ(o.live_objects, 0);
  // Shows that AppendToTextFile kept what was there and that the accented letter was written as
  // the single MacRoman byte 8E. Each WriteLine used the delimiter in force at the time, a line
  // feed for the first two lines and CR LF after the change.
  EXPECT_EQ(test_support::file_contents(folder.file("t.txt")),
            "one\ntwo\nthree\r\n\r\ncaf\x8e\rlast");
}

// A thread's exception that nothing in the thread catches ends the program, as the host's
// unhandled exception does: no Catch of the main program takes it. Quit in a thread ends the
// program with its status.
TEST(Threads, AnUncaughtExceptionOrQuitInAThreadEndsTheProgram) {
  // The main program has a Catch for precisely the class that the thread raises, around a loop
  // that gives the thread its turn. The exception still belongs to the thread's own stack, on
  // which there is no Catch, and so ends the program.
  Outcome failed =
      run("Class Failing Inherits Thread\n"
          "  Event Run()\n"
          "    Print \"thread starts\"\n"
          "    Raise New OutOfBoundsException\n"
          "  End Event\n"
          "End Class\n"
          "Dim f As New Failing\n"
          "f.Run\n"
          "Try\n"
          "  For i As Integer = 1 To 100\n"
          "  Next\n"
          "Catch e As OutOfBoundsException\n"
          "  Print \"must not be caught here\"\n"
          "End Try\n"
          "Print \"not reached\"\n");
  EXPECT_EQ(failed.status, 1);
  // The one line shows that the thread ran. Neither the text in the Catch nor the one after End
  // Try may appear, which rules out both the exception being handed to the main program and its
  // being dropped.
  EXPECT_EQ(failed.out, "thread starts\n");
  // The trace ends with the thread's event and has no line for the main program, as that did not
  // call it. Nothing follows the class name but a colon and a space, because the program raised
  // the exception without a message.
  EXPECT_EQ(failed.err, "test.rbs:4: OutOfBoundsException: \n  in Failing.Run() at test.rbs:4\n");
  EXPECT_EQ(failed.live_objects, 0);
  // Quit in a thread is tried in a program with no Try at all. The loop is again what lets the
  // thread run before the last Print is reached.
  Outcome quit =
      run("Class Quitter Inherits Thread\n"
          "  Event Run()\n"
          "    Quit 3\n"
          "  End Event\n"
          "End Class\n"
          "Dim q As New Quitter\n"
          "q.Run\n"
          "For i As Integer = 1 To 100\n"
          "Next\n"
          "Print \"not reached\"\n");
  EXPECT_EQ(quit.status, 3);
  // Quitting is no error, so there is neither a report nor any further output of the main program;
  // only the status tells what happened.
  EXPECT_EQ(quit.out, "");
  EXPECT_EQ(quit.err, "");
  EXPECT_EQ(quit.live_objects, 0);
}

// The second argument holds a blank and must arrive as one element: the strings are handed over as
// a vector, with no command line to split. The program prints one line for each element, so a
// split would show as three lines.
TEST(Arguments, ReachTheProgram) {
  Outcome o = run("For Each a As String In Args\n  Print a\nNext\n", {"one", "two words"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "one\ntwo words\n");
}

// run() cannot be used here, as it makes a new runtime for each program. Two programs are
// therefore run by hand on the same one, each declaring a delegate F and a function Times under
// the same names.
TEST(Objects, DelegatesWorkInEachProgramOfOneRuntime) {
  // Every delegate is of one runtime class, made by the first program that needs it; later
  // programs on the same runtime use it as their own.
  rt::Runtime runtime;
  // Loaded once for both programs; the second finds the plug-in, and everything the first left
  // registered, already there.
  runtime.load_plugin(PROBE_PLUGIN_PATH);
  // Only the factor differs between the two sources. If the second program's delegate still led to
  // the first program's function it would print 14 again where 21 is expected.
  for (const char* times : {"2", "3"}) {
    qvr::lang::RunOptions options;
    options.out = std::tmpfile();
    options.err = std::tmpfile();
    std::string source = std::string("Delegate Function F(n As Integer) As Integer\n") +
                         "Function Times(n As Integer) As Integer\n  Return n * " + times +
                         "\nEnd Function\nDim f As F = AddressOf Times\nPrint Str(f(7))\n";
    // The text after << is evaluated only when the comparison fails, so the error stream is read
    // just when it can explain something.
    EXPECT_EQ(qvr::lang::run_source("test.rbs", source, options), 0) << read_all(options.err);
    // The expected number is computed from the same factor that went into the source: 7 * 2 = 14
    // and 7 * 3 = 21.
    EXPECT_EQ(read_all(options.out), std::to_string(7 * std::atoi(times)) + "\n");
  }
}

// The test keeps the runtime after the program's end and makes an object of the program's class
// from C++, which run() gives no chance to do.
TEST(Objects, EventsOfAProgramThatHasEndedDoNothing) {
  // The class a program defined stays in the runtime after the program; an instance made
  // later must not run the ended program's code.
  rt::Runtime runtime;
  // Doubler inherits from LangProbe, so the plug-in has to be registered before the program is
  // checked.
  runtime.load_plugin(PROBE_PLUGIN_PATH);
  qvr::lang::RunOptions options;
  options.out = std::tmpfile();
  const char* source =
      "Class Doubler Inherits LangProbe\n  Event Measure(x As Double) As Double\n    Return x * 2\n"
      "  End Event\nEnd Class\nDim d As New Doubler(0)\nPrint Str(d.Fire(4))\n";
  // An ASSERT, unlike the checks around it: if the program was not run, there may be no class
  // Doubler in the runtime, and the rest of the test would have nothing to work on.
  ASSERT_EQ(qvr::lang::run_source("test.rbs", source, options), 0);
  // Shows that the event was really connected while the program ran, 4 * 2 = 8. Without this the 0
  // expected below could mean that it had never worked.
  EXPECT_EQ(read_all(options.out), "8\n");
  // Made by the name the host program gave its class, after run_source has returned.
  rt::ObjectRef later = runtime.new_instance("Doubler");
  std::vector<rt::Value> args{rt::Value::number(4)};
  // The ended program's event would return 8, and a LangProbe that nobody listens to gives -1 in
  // the plug-in's own tests. The 0 is neither: the event is found, but instead of the host code
  // only an empty result comes back.
  EXPECT_EQ(runtime.call_method(later, "Fire", args).as_double(), 0);
}

// The sources are generated, because what varies is the number of properties and the largest class
// has 150 Integers and a String. The first and the last Integer and the String are written and
// read, so an instance whose storage overlapped the next one's would spoil the sum.
TEST(Objects, InstancesOfEverySizeKeepTheirPropertiesApart) {
  // Classes from a few properties to more than the object store keeps blocks for: each
  // instance's properties are its own, and a new one made where others died starts empty.
  for (int count : {1, 7, 40, 70, 150}) {
    // The class consists of P0, P1 and so on up to count - 1, followed by the String. The String
    // comes last, so its place moves with the number of Integers before it.
    std::string source = "Class Wide\n";
    for (int i = 0; i < count; ++i) source += "  Dim P" + std::to_string(i) + " As Integer\n";
    source += "  Dim Last As String\nEnd Class\n";
    // Churn makes 20 instances, keeps them all in an array until they have been added up, and lets
    // them go together on return. Only then is `fresh` made, at a moment when blocks of just this
    // size have been given back, and it must not show anything of the old contents.
    source +=
        "Sub Churn()\n  Dim all() As Wide\n  For k As Integer = 1 To 20\n"
        "    Dim w As New Wide\n    w.P0 = k\n    w.P" +
        std::to_string(count - 1) +
        " = k * 2\n    w.Last = Str(k)\n    all.Append w\n  Next\n"
        "  Dim sum As Integer\n  For k As Integer = 0 To Ubound(all)\n"
        "    sum = sum + all(k).P0 + all(k).P" +
        std::to_string(count - 1) +
        " + Val(all(k).Last)\n  Next\n  Print Str(sum)\nEnd Sub\n"
        "Churn\nDim fresh As New Wide\nPrint Str(fresh.P0 + fresh.P" +
        std::to_string(count - 1) + ") + \"[\" + fresh.Last + \"]\"\n";
    // One program for each size, each on a runtime of its own, so no size profits from or suffers
    // under blocks left by another.
    Outcome o = run(source);
    EXPECT_EQ(o.status, 0) << count << ": " << o.err;
    // P0 and the last property are one property when there is one.
    long sum = count == 1 ? 2 * (2 * 210) + 210 : 210 + 2 * 210 + 210;
    // The numbers 1 to 20 add up to 210. With several properties P0 gives 210, the last one 420
    // and the String 210, together 840. With one property the second assignment overwrites the
    // first, so 420 is read twice and the sum is 1050. The second line is a fresh instance: zero
    // and an empty string.
    EXPECT_EQ(o.out, std::to_string(sum) + "\n0[]\n") << count;
    EXPECT_EQ(o.live_objects, 0) << count;
  }
}

// The two objects refer to each other, so counting references alone never brings either to zero.
// One of them also holds an object of the plug-in, which can be given back only after the cycle
// around it has been opened.
TEST(Objects, HostObjectsAreGivenBackWhenTheProgramEnds) {
  // A cycle through properties is broken when the program ends.
  Outcome o =
      run("Class Pair\n  Dim Other As Pair\n  Dim Probe As LangProbe\nEnd Class\n"
          "Dim a As New Pair\nDim b As New Pair\na.Other = b\nb.Other = a\na.Probe = New "
          "LangProbe(1)\n");
  EXPECT_EQ(o.status, 0) << o.err;
  // Counts the LangProbe as well as the two host objects. Nothing in the program sets a variable
  // to Nil, so all the work is left to the end of the run.
  EXPECT_EQ(o.live_objects, 0);
}

}  // namespace

// ---- numbers keep their value wherever they go ----

// A value of each type, in a variable `v`, written to every MemoryBlock accessor and passed to
// every kind of parameter. A target reads the value back and prints it; `{T}` in a target is
// the source's type, for the targets that keep it.
struct NumberSource {
  // Spelled as host code writes it, since it is pasted into `Dim v As ...` and put in the place of
  // {T}.
  const char* type;
  // Small on purpose: every value has to fit into the narrowest target, a signed byte, and the
  // whole part has to be no longer than the eight letters that the target library_integer cuts
  // from. The fractions are sums of powers of two, so a Single holds them exactly.
  const char* value;
  // The value with its fraction cut off and not rounded: 2.5 becomes 2 and 1.25 becomes 1. The 2.5
  // alone could not tell cutting from rounding halves to the even neighbour, but it does rule out
  // rounding them up.
  const char* as_whole;  // printed by a target that keeps an Integer
  // The unchanged value, as Str writes it. For the integer types it has no decimal point, since
  // Str(6.0) prints 6.
  const char* as_real;   // printed by a target that keeps a Single or a Double
};
// Each of these types goes to every target of kNumberTargets, so one line added here adds a
// program for each target. The types were picked for the different ways they take through the
// interpreter: whole and real, narrow and wide, signed and unsigned, and Currency with its fixed
// decimals.
const NumberSource kNumberSources[] = {
    {"Integer", "6", "6", "6"},        {"Single", "2.5", "2", "2.5"},
    {"Double", "1.25", "1", "1.25"},   {"Int64", "6", "6", "6"},
    {"UInt32", "6", "6", "6"},         {"Int8", "6", "6", "6"},
    {"Currency", "1.25", "1", "1.25"},
};

// Says which of the two expected texts of a source applies to a target, so the expectation follows
// from source and target and no table of pairs is needed.
enum class Keeps { whole, real };
// A place a number can be put into and read back from. The test writes the program as
// declarations, then the variable v, then the statements; a target only has to say what stands
// before and after that variable.
struct NumberTarget {
  const char* name;
  // Describes the target and not the source: a Double written to a whole target is expected
  // without its fraction, an Integer written to a real one unchanged.
  Keeps keeps;
  // Host classes and methods that the statements need. This is the only part in which {T} is
  // replaced, for functions whose parameter has the source's own type so that the conversion
  // happens at their result.
  const char* declarations;  // before `Dim v`
  // Prints exactly one line, the value read back, and needs no newline at its end because the test
  // adds one.
  const char* statements;    // after it
};

// The MemoryBlock rows write at an offset that is a multiple of the width and inside the 8 bytes:
// 1 for bytes, 2 for shorts, 4 for longs, 0 for the 64-bit ones. The plug-in rows are arranged to
// give v back: Add on a probe made with 0, Scale with a Ratio of 1, ProbeTwice divided by 2. In
// the library rows Left takes v letters of eight and Len counts them, and Pow raises v to the
// first power.
const NumberTarget kNumberTargets[] = {
    // MemoryBlock accessors
    {"Byte", Keeps::whole, "", "Dim m As New MemoryBlock(8)\nm.Byte(1) = v\nPrint Str(m.Byte(1))"},
    {"UInt8", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt8(1) = v\nPrint Str(m.UInt8(1))"},
    {"Short", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Short(2) = v\nPrint Str(m.Short(2))"},
    {"Int16", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int16(2) = v\nPrint Str(m.Int16(2))"},
    {"UShort", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UShort(2) = v\nPrint Str(m.UShort(2))"},
    {"UInt16", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt16(2) = v\nPrint Str(m.UInt16(2))"},
    {"Long", Keeps::whole, "", "Dim m As New MemoryBlock(8)\nm.Long(4) = v\nPrint Str(m.Long(4))"},
    {"Int32", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int32(4) = v\nPrint Str(m.Int32(4))"},
    {"UInt32", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt32(4) = v\nPrint Str(m.UInt32(4))"},
    {"Int8Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int8Value(1) = v\nPrint Str(m.Int8Value(1))"},
    {"UInt8Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt8Value(1) = v\nPrint Str(m.UInt8Value(1))"},
    {"Int16Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int16Value(2) = v\nPrint Str(m.Int16Value(2))"},
    {"UInt16Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt16Value(2) = v\nPrint Str(m.UInt16Value(2))"},
    {"Int32Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int32Value(4) = v\nPrint Str(m.Int32Value(4))"},
    {"UInt32Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt32Value(4) = v\nPrint Str(m.UInt32Value(4))"},
    {"Int8", Keeps::whole, "", "Dim m As New MemoryBlock(8)\nm.Int8(1) = v\nPrint Str(m.Int8(1))"},
    {"Int64", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int64(0) = v\nPrint Str(m.Int64(0))"},
    {"Int64Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.Int64Value(0) = v\nPrint Str(m.Int64Value(0))"},
    {"UInt64", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt64(0) = v\nPrint Str(m.UInt64(0))"},
    {"UInt64Value", Keeps::whole, "",
     "Dim m As New MemoryBlock(8)\nm.UInt64Value(0) = v\nPrint Str(m.UInt64Value(0))"},
    {"SingleValue", Keeps::real, "",
     "Dim m As New MemoryBlock(8)\nm.SingleValue(4) = v\nPrint Str(m.SingleValue(4))"},
    {"DoubleValue", Keeps::real, "",
     "Dim m As New MemoryBlock(8)\nm.DoubleValue(0) = v\nPrint Str(m.DoubleValue(0))"},
    // parameters and results of host code
    {"host_sub_integer", Keeps::whole, "Sub Show(x As Integer)\n  Print Str(x)\nEnd Sub\n",
     "Show v"},
    {"host_sub_single", Keeps::real, "Sub Show(x As Single)\n  Print Str(x)\nEnd Sub\n", "Show v"},
    {"host_sub_double", Keeps::real, "Sub Show(x As Double)\n  Print Str(x)\nEnd Sub\n", "Show v"},
    {"host_sub_int64", Keeps::whole, "Sub Show(x As Int64)\n  Print Str(x)\nEnd Sub\n", "Show v"},
    {"host_sub_uint8", Keeps::whole, "Sub Show(x As UInt8)\n  Print Str(x)\nEnd Sub\n", "Show v"},
    {"host_sub_currency", Keeps::real, "Sub Show(x As Currency)\n  Print Str(x)\nEnd Sub\n",
     "Show v"},
    {"host_result_int64", Keeps::whole,
     "Function Give(x As {T}) As Int64\n  Return x\nEnd Function\n", "Print Str(Give(v))"},
    {"host_property_uint32", Keeps::whole, "Class Holder\n  Dim Kept As UInt32\nEnd Class\n",
     "Dim h As New Holder\nh.Kept = v\nPrint Str(h.Kept)"},
    {"array_of_int16", Keeps::whole, "", "Dim a() As Int16\na.Append v\nPrint Str(a(0))"},
    {"host_result_single", Keeps::real,
     "Function Give(x As {T}) As Single\n  Return x\nEnd Function\n", "Print Str(Give(v))"},
    {"host_result_double", Keeps::real,
     "Function Give(x As {T}) As Double\n  Return x\nEnd Function\n", "Print Str(Give(v))"},
    {"host_property_single", Keeps::real, "Class Holder\n  Dim Kept As Single\nEnd Class\n",
     "Dim h As New Holder\nh.Kept = v\nPrint Str(h.Kept)"},
    {"host_property_double", Keeps::real, "Class Holder\n  Dim Kept As Double\nEnd Class\n",
     "Dim h As New Holder\nh.Kept = v\nPrint Str(h.Kept)"},
    {"local_double", Keeps::real, "", "Dim d As Double = v\nPrint Str(d)"},
    {"array_of_doubles", Keeps::real, "", "Dim a() As Double\na.Append v\nPrint Str(a(0))"},
    // plug-in methods, properties and globals
    {"plugin_method_integer", Keeps::whole, "", "Dim p As New LangProbe(0)\nPrint Str(p.Add(v))"},
    {"plugin_method_single", Keeps::real, "", "Dim p As New LangProbe(0)\nPrint Str(p.Weigh(v))"},
    {"plugin_method_double", Keeps::real, "",
     "Dim p As New LangProbe(0)\np.Ratio = 1\nPrint Str(p.Scale(v))"},
    {"plugin_property_integer", Keeps::whole, "",
     "Dim p As New LangProbe(0)\np.Value = v\nPrint Str(p.Value)"},
    {"plugin_property_single", Keeps::real, "",
     "Dim p As New LangProbe(0)\np.Weight = v\nPrint Str(p.Weight)"},
    {"plugin_property_double", Keeps::real, "",
     "Dim p As New LangProbe(0)\np.Ratio = v\nPrint Str(p.Ratio)"},
    {"plugin_global_double", Keeps::real, "", "Print Str(ProbeTwice(v) / 2)"},
    // library functions
    {"library_integer", Keeps::whole, "", "Print Str(Len(Left(\"abcdefgh\", v)))"},
    {"library_double", Keeps::real, "", "Print Str(Pow(v, 1))"},
    {"library_format", Keeps::real, "", "Print Format(v, \"0.0#\")"},
};

// Replaces every occurrence and works on its own copy of the text, so the tables stay as they are.
// `what` must not be empty: an empty text is found at every position, and the search would not
// come to an end.
std::string replace_all(std::string text, const std::string& what, const std::string& with) {
  // The search goes on behind the text just put in. Starting again at the same place would find
  // `what` inside a replacement that contains it, and would go round for ever.
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
    text.replace(at, what.size(), with);
  return text;
}

// Crosses every source with every target and runs one small program for each pair. For a Single
// and the target host_result_int64 it reads: Function Give(x As Single) As Int64, then `Dim v As
// Single = 2.5`, then Print Str(Give(v)), and 2 is expected.
TEST(Numbers, KeepTheirValueInEveryAccessorAndParameter) {
  for (const NumberSource& source : kNumberSources) {
    for (const NumberTarget& target : kNumberTargets) {
      // The declarations come in front of the variable, so v is the program's variable and not
      // something the classes or functions were written around. Only they are searched for {T};
      // the statements use v, whose type is already that of the source.
      std::string program = replace_all(target.declarations, "{T}", source.type) + "Dim v As " +
                            source.type + " = " + source.value + "\n" + target.statements + "\n";
      // Picks the expected text by the target alone. The Format target, handled next, is the
      // exception, as its pattern 0.0# forces a decimal: 6 becomes 6.0, while 2.5 and 1.25 already
      // have theirs.
      std::string expected = target.keeps == Keeps::whole ? source.as_whole : source.as_real;
      // Format shows two decimals at most and one at least.
      if (std::string(target.name) == "library_format")
        expected = std::string(source.as_real).find('.') == std::string::npos
                       ? std::string(source.as_real) + ".0"
                       : source.as_real;
      // The whole program is part of the trace, as it exists nowhere in the source in this form;
      // it can be copied from a failure and run by itself.
      SCOPED_TRACE(std::string(source.type) + " into " + target.name + ":\n" + program);
      Outcome o = run(program);
      EXPECT_EQ(o.err, "");
      EXPECT_EQ(o.out, expected + "\n");
      // Many of the programs make a MemoryBlock, a Holder or a LangProbe, so the conversions are
      // also watched for references they might keep.
      EXPECT_EQ(o.live_objects, 0);
    }
  }
}

// A Boolean goes where a Boolean is asked for.
TEST(Numbers, BooleansKeepTheirValueInEveryBooleanPlace) {
  // The places where a Boolean is kept: a parameter, a property of a built-in class, bytes of a
  // MemoryBlock, a property of a host class and an element of an array. The parentheses around the
  // fourth string only hold its two literals together as one element of the list.
  const char* targets[] = {
      "Sub Show(x As Boolean)\n  Print Str(x)\nEnd Sub\nShow v",
      "Dim m As New MemoryBlock(4)\nm.LittleEndian = v\nPrint Str(m.LittleEndian)",
      "Dim m As New MemoryBlock(4)\nm.BooleanValue(1) = v\nPrint Str(m.BooleanValue(1))",
      ("Class Holder\n  Dim Kept As Boolean\nEnd Class\nDim h As New Holder\nh.Kept = v\n"
       "Print Str(h.Kept)"),
      "Dim a() As Boolean\na.Append v\nPrint Str(a(0))",
  };
  // Both values are tried, because a place that ignored the assignment would still show its
  // initial value, and for one of the two that would look right.
  for (const char* value : {"True", "False"}) {
    for (const char* target : targets) {
      std::string program = std::string("Dim v As Boolean = ") + value + "\n" + target + "\n";
      SCOPED_TRACE(program);
      Outcome o = run(program);
      EXPECT_EQ(o.err, "");
      // Str writes a Boolean as True or False, the same words that serve as the literals in the
      // source, so the input is at the same time the expected output.
      EXPECT_EQ(o.out, std::string(value) + "\n");
    }
  }
}

// ---- Format's sections: positive; negative; zero ----

struct FormatCase {
  // A host expression, not just a number: rows use CType(0.35, Single), Log(0) for minus infinity
  // and Sqrt(-1) for a NaN, which have no literal.
  const char* value;
  const char* pattern;  // as host code writes it in a string literal
  // May be empty, as for zero under the pattern #, where no digit is asked for. The program still
  // prints the end of the line.
  const char* shows;
};
// Some rows worked out. 0.285 under 0% is 28.5 per cent, and the half goes away from zero to 29,
// although the nearest Double is slightly less. 1234.5 under 00.00e+0 has two digits before the
// point, so the mantissa is 12.345 with exponent 2, shown as 12.35e+2. 9.996 under 0.00e rounds to
// 10.00, which is written as 1.00 with the exponent raised to +01.
const FormatCase kFormats[] = {
    {"1.784", "#.##", "1.78"},
    {"1.3", "#.0000", "1.3000"},
    {"5", "0000", "0005"},
    {"-3.7", "-#.##", "-3.7"},
    // without a sign placeholder a negative number still shows its minus, in front
    {"-3", "0.0", "-3.0"},
    {"-1234.5", "#,##0.00", "-1,234.50"},
    {"3.7", "-#.##", "3.7"},
    {"3.7", "+#.##", "+3.7"},
    {"-3.7", "+#.##", "-3.7"},
    {"0.7", "#%", "70%"},
    {"1000", "#,###", "1,000"},
    {"3560.3", "#,###.00", "3,560.30"},
    // a section of its own for negative numbers shows no sign unless it places one
    {"-3560.3", "#,###.##;(#,###.##)", "(3,560.3)"},
    {"-3", "0;0", "3"},
    {"-3", "+0;-0", "-3"},
    {"3", "+0;-0", "+3"},
    {"-5", "0;-0\\ \\m", "-5 m"},
    {"-5", "-0;(0)", "(5)"},
    // and zero has the third
    {"0", "#,###.00;(#,###.00);\\z\\e\\r\\o", "zero"},
    {"0", "0;-0", "0"},
    // halves round away from zero, judged on the decimal the number is written as: the
    // Doubles nearest 0.35, 1.005 and 0.285 lie just below them
    {"2.5", "0", "3"},
    {"-2.5", "0", "-3"},
    {"0.5", "#", "1"},
    {"0.25", "0.0", "0.3"},
    {"0.35", "0.0", "0.4"},
    {"-0.35", "0.0", "-0.4"},
    {"1.005", "0.00", "1.01"},
    {"9.995", "#,##0.00", "10.00"},
    {"999.5", "#,###", "1,000"},
    {"0.285", "0%", "29%"},
    {"0.05", "0.0", "0.1"},
    {"0.049", "0.0", "0.0"},
    {"0.004", "0.#", "0."},
    {"-0.04", "0.0", "0.0"},
    {"1e20", "#,##0", "100,000,000,000,000,000,000"},
    // a Single by its own digits, not those of the Double it widens to
    {"CType(0.35, Single)", "0.0", "0.4"},
    {"CType(0.285, Single)", "0%", "29%"},
    // scientific notation: the mantissa's digits as the pattern places them, the exponent
    // signed and of two digits unless the pattern gives it more or fewer
    {"145678.5", "#.##e+", "1.46e+05"},
    {"145678.5", "#.##e", "1.46e+05"},
    {"12345.678", "0.00e+00", "1.23e+04"},
    {"0.00012345", "0.0E", "1.2E-04"},
    {"0.00012345", "0.0e-", "1.2e-04"},
    {"12345", "0.0e-", "1.2e04"},
    {"12345", "0.0e+##", "1.2e+4"},
    {"1234.5", "00.00e+0", "12.35e+2"},
    {"1e300", "0.0e+", "1.0e+300"},
    {"5e-324", "0.00e+000", "5.00e-324"},
    {"0", "0.00e+00", "0.00e+00"},
    {"-3", "0e;(0e)", "(3e+00)"},
    {"0.25", "0.0e+00%", "2.5e+01%"},
    {"1234.5", "#,##0.0e", "1.2e+03"},
    // the mantissa rounds as any number does, and a carry moves the exponent
    {"0.000125", "0.0e+0", "1.3e-4"},
    {"-0.000125", "0.0e+0", "-1.3e-4"},
    {"9.996", "0.00e", "1.00e+01"},
    {"-9.996", "0.00e", "-1.00e+01"},
    // an e that does not follow the digits is text
    {"3", "Length 0.0", "Length 3.0"},
    // the point shows wherever the pattern has one, and # nothing for a zero digit
    {"0", "#.##", "."},
    {"5", "#.##", "5."},
    {"100000", "#.##e+", "1.e+05"},
    {"0", "#", ""},
    {"0", "#,###", ""},
    // an empty section stands for the first, which puts a minus in front
    {"-3", "0;;\\z", "-3"},
    {"0", "0;-0;", "0"},
    // negative zero is a zero
    {"-0.0", "0.0", "0.0"},
    {"-0.0", "0;(0);\\z\\e\\r\\o", "zero"},
    // NaN and the infinities in place of the digits, in their section's text
    {"Log(0)", "#,##0.00;(#,##0.00)", "(INF)"},
    {"Log(0)", "0.0e+00", "-INF"},
    {"-Log(0)", "$#,##0.00", "$INF"},
    {"-Log(0)", "+0", "+INF"},
    {"Sqrt(-1)", "0.0 m", "NaN m"},
    // past 15 digits: the Double's shortest decimal, its last digits 0s
    {"1e16", "#,##0", "10,000,000,000,000,000"},
    {"123456789012345678", "#,##0", "123,456,789,012,345,680"},
    {"-1e23", "#,##0", "-100,000,000,000,000,000,000,000"},
    {"1e15 + 0.5", "#,##0.0", "1,000,000,000,000,000.5"},
    {"1.7976931348623157e308", "0.00e+00", "1.80e+308"},
    // a backslash with nothing after it is itself
    {"3", "0\\", "3\\"},
    {"-3", "0;(0)\\", "(3)\\"},
};

// Every row of the table printed by `function`(value, pattern).
void expect_the_formats(const std::string& function) {
  // Every row becomes a program of a single Print, so a row that raises an exception or is refused
  // cannot take the others with it.
  for (const FormatCase& c : kFormats) {
    // The value goes in without quotes and the pattern with them. A pattern containing a quote
    // would need it doubled for the host language; no row has one.
    std::string program = "Print " + function + "(" + c.value + ", \"" + c.pattern + "\")\n";
    SCOPED_TRACE(program);
    Outcome o = run(program);
    // A pattern the function did not accept would be seen here first, as an error text, before the
    // comparison of the output.
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, std::string(c.shows) + "\n");
  }
}

TEST(Format, FollowsTheSectionsOfItsPattern) {
  // The direct test of the table; the other one shows that a second function reads it alike.
  expect_the_formats("Format");
}

// Str with a format takes Format's patterns: every row of the table again, and the value held
// in a variable of its own type.
TEST(Format, StrWithAFormatShowsWhatFormatShows) {
  // Str with two arguments has to agree with Format on every row, infinities and scientific
  // notation included. The table is shared so that the two cannot drift apart unnoticed.
  expect_the_formats("Str");
  // The table holds only literals and expressions; here the number comes from variables of four
  // types and the pattern from a variable as well, so nothing can be settled before the program
  // runs.
  Outcome o =
      run("Dim i As Integer = -1234567\nDim l As Int64 = 9007199254740993\nDim s As Single = 0.35\n"
          "Dim c As Currency = 2.25\nDim p As String = \"#,##0.0\"\n"
          "Print Str(i, p) + \" \" + Str(l, p) + \" \" + Str(s, p) + \" \" + Str(c, p)\n");
  EXPECT_EQ(o.err, "");
  // The Int64 shows the path the value takes: 9007199254740993 is 2 to the 53rd plus 1, which no
  // Double can hold, and it appears as ...992. The Single 0.35 gives 0.4 by its own digits, and
  // the Currency 2.25 is a half that goes away from zero to 2.3.
  EXPECT_EQ(o.out, "-1,234,567.0 9,007,199,254,740,992.0 0.4 2.3\n");
}

// ---- the built-ins REALbasic programs reach for ----

const Case kLibrary[] = {
    {"fields",
     "Print Str(CountFields(\"a,b,,c\", \",\")) + \" \" + NthField(\"a,b,,c\", \",\", 2) + \"|\" + "
     "NthField(\"a,b,,c\", \",\", 3) + \"|\" + NthField(\"a,b\", \",\", 9) + \"|\" + "
     "Str(CountFields(\"\", \",\"))\n"
     "Print NthField(\"oneXtwoxthree\", \"x\", 3) + \" \" + NthFieldB(\"oneXtwoxthree\", \"x\", 2) "
     "+ "
     "\" \" + Str(CountFieldsB(\"oneXtwoxthree\", \"x\"))\n"
     "Dim s As String = \"red green blue\"\nPrint s.NthField(\" \", 2) + Str(s.CountFields(\" "
     "\"))\n",
     "4 b|||0\nthree three 2\ngreen3\n"},
    {"replace_and_search_family",
     "Print ReplaceAll(\"aAa\", \"a\", \"-\") + \" \" + ReplaceB(\"aAa\", \"A\", \"-\") + \" \" + "
     "ReplaceAllB(\"aAa\", \"a\", \"-\")\n"
     "Print ReplaceLineEndings(\"a\" + Chr(13) + Chr(10) + \"b\" + Chr(13) + \"c\" + Chr(10), "
     "\"|\")\n"
     "Print Str(InStr(\"aAa\", \"A\")) + Str(InStrB(\"aAa\", \"A\")) + Str(InStrB(3, \"aAaA\", "
     "\"A\")) + Str(InStrB(\"aAa\", \"b\"))\n"
     "Print LeftB(\"hello\", 2) + \" \" + RightB(\"hello\", 3) + \" \" + RightB(\"hi\", 9)\n"
     "Print Str(StrComp(\"a\", \"B\", 0)) + \" \" + Str(StrComp(\"a\", \"B\", 1)) + \" \" + "
     "Str(StrComp(\"x\", \"X\", 1))\n"
     "Print Titlecase(\"hello big world\") + \" \" + Str(Asc(EndOfLine)) + Str(Len(EndOfLine))\n",
     "--- a-a -A-\na|b|c|\n1240\nhe llo hi\n1 -1 0\nHello Big World 101\n"},
    {"array_sort",
     "Dim a() As Integer = Array(3, -1, 2)\na.Sort\nDim s() As String = Array(\"b\", \"C\", "
     "\"a\")\n"
     "s.Sort\nDim d() As Double = Array(2.5, 0.5, 1.5)\nd.Sort\n"
     "Print Str(a(0)) + Str(a(1)) + Str(a(2)) + \" \" + Join(s, \"\") + \" \" + Str(d(0)) + \"/\" "
     "+ "
     "Str(d(2))\n",
     "-123 abC 0.5/2.5\n"},
    {"stdout_write_and_writeline",
     "StdOut.Write \"a\"\nStdOut.Write \"b\"\nStdOut.WriteLine \"c\"\nStdOut.WriteLine\n",
     "abc\n\n"},
    {"memory_block_value_accessors",
     "Dim m As New MemoryBlock(16)\nm.Int8Value(0) = -2\nm.Int16Value(2) = -3\n"
     "m.UInt32Value(4) = &hFFFFFFFF\nm.BooleanValue(8) = True\n"
     "Print Str(m.Int8Value(0)) + \" \" + Str(m.UInt8Value(0)) + \" \" + Str(m.Int16Value(2)) + "
     "\" \" + Str(m.UInt16Value(2)) + \" \" + Str(m.Int32Value(4)) + \" \" + "
     "Str(m.BooleanValue(8)) + \" \" + Str(m.BooleanValue(9))\n"
     "m.CString(10) = \"hi\"\nPrint m.CString(10) + Str(m.Byte(12))\n"
     "m.PString(12) = \"abc\"\nPrint Str(m.Byte(12)) + m.PString(12)\n",
     "-2 254 -3 65533 -1 True False\nhi0\n3abc\n"},
    // A Ptr reads and writes its MemoryBlock's bytes, never outside them.
    {"ptr_reads_and_writes_inside_its_memory_block",
     "Dim mb As New MemoryBlock(8)\nDim p As Ptr = mb\np.Int32(4) = 258\np.Byte(0) = 7\n"
     "p.Single(0) = 1.5\n"
     "Print Str(mb.Long(4)) + \" \" + Str(p.Byte(4)) + \" \" + Str(p.UInt16(4)) + \" \" + "
     "Str(mb.SingleValue(0)) + \" \" + Str(p.Double(0) <> 0)\n"
     "Dim back As MemoryBlock = p\nPrint Str(back Is mb) + \" \" + Str(p Is Nil)\nTry\n"
     "  p.Int64(4) = 1\nCatch e As OutOfBoundsException\n  Print e.Message\nEnd Try\n"
     "Dim none As MemoryBlock\nDim q As Ptr = none\nPrint Str(q Is Nil)\nTry\n"
     "  Print Str(q.Byte(0))\nCatch e As NilObjectException\n  Print e.Message\nEnd Try\n"
     "Dim mid As Ptr = p + 4\nPrint Str(mid.Int32(0)) + \" \" + Str((mid - 4).Byte(4))\nTry\n"
     "  Print Str(mid.Int32(4))\nCatch e As OutOfBoundsException\n  Print e.Message\nEnd Try\n"
     "Try\n  Dim m2 As MemoryBlock = mid\nCatch e As UnsupportedOperationException\n"
     "  Print e.Message\nEnd Try\nDim again As MemoryBlock = mid - 4\nPrint Str(again Is mb)\n",
     "258 2 258 1.5 True\nTrue False\noffset 4 and 8 bytes lie outside the MemoryBlock of 8 bytes\n"
     "True\nByte was used on Nil\n258 2\noffset 8 and 4 bytes lie outside the MemoryBlock of 8 "
     "bytes\na Ptr into the middle of a MemoryBlock does not make a MemoryBlock\nTrue\n"},
    {"memory_block_cstring_without_its_zero_byte",
     "Dim m As New MemoryBlock(2)\nm.Byte(0) = 65\nm.Byte(1) = 66\nTry\n  Print m.CString(0)\n"
     "Catch e As OutOfBoundsException\n  Print \"no zero byte\"\nEnd Try\n",
     "no zero byte\n"},
    {"class_properties_as_name_as_type",
     "Class Point3\n  X As Integer\n  Tags() As String\n  Dim Y As Double = 1.5\n"
     "  Private Z As Integer = 7\n  Function Sum() As Double\n    Return X + Y + Z\n  End "
     "Function\n"
     "End Class\n"
     "Dim p As New Point3\np.X = 3\np.Tags.Append \"t\"\nPrint Str(p.Sum) + p.Tags(0)\n",
     "11.5t\n"},
    // Date: fields read from TotalSeconds (seconds since 1904 on the local clock) and
    // assigned with overflow into the next field.
    {"dates",
     "Dim d As New Date\nPrint Str(d.Year > 2000) + \" \" + Str(d.TotalSeconds > 3000000000.0)\n"
     "d.SQLDateTime = \"2008-02-28 23:59:30\"\n"
     "Print d.SQLDateTime + \" \" + Str(d.DayOfWeek) + \" \" + Str(d.DayOfYear)\n"
     "d.Day = d.Day + 2\nPrint d.SQLDate + \" \" + Str(d.Month)\n"
     "d.Second = d.Second + 45\nPrint d.SQLDateTime\n"
     "d.TotalSeconds = 0\nPrint d.SQLDateTime + \" \" + Str(d.DayOfWeek)\n"
     "d.Month = 14\nd.Hour = 5\nd.Minute = 6\nPrint d.SQLDateTime + \" \" + Str(d.Year)\n"
     "d.SQLDate = \"2000-01-01\"\nPrint d.SQLDateTime + \" \" + Format(d.TotalSeconds, \"0\")\n"
     "Try\n  d.SQLDate = \"soon\"\nCatch e As UnsupportedOperationException\n  Print e.Message\n"
     "End Try\nd.TotalSeconds = 1e300\nPrint Str(d.Year > 1000000)\n",
     "True True\n2008-02-28 23:59:30 5 59\n2008-03-01 3\n2008-03-02 00:00:15\n"
     "1904-01-01 00:00:00 6\n1905-02-01 05:06:00 1905\n2000-01-01 00:00:00 3029529600\n"
     "not a date as SQL writes it: soon\nTrue\n"},
    {"dates_as_a_us_english_mac_writes_them",
     "Dim d As New Date\nd.SQLDateTime = \"2004-01-02 15:04:05\"\n"
     "Print d.ShortDate + \"|\" + d.LongDate + \"|\" + d.AbbreviatedDate + \"|\" + d.ShortTime + "
     "\"|\" + d.LongTime\n"
     "d.SQLDateTime = \"2010-05-31 00:09:00\"\n"
     "Print d.ShortDate + \"|\" + d.LongDate + \"|\" + d.AbbreviatedDate + \"|\" + d.ShortTime + "
     "\"|\" + d.LongTime\nd.Hour = 12\nPrint d.ShortTime\n",
     "1/2/04|Friday, January 2, 2004|Fri, Jan 2, 2004|3:04 PM|3:04:05 PM\n"
     "5/31/10|Monday, May 31, 2010|Mon, May 31, 2010|12:09 AM|12:09:00 AM\n12:09 PM\n"},
    {"two_dimensional_arrays",
     "Dim grid(2, 3) As Integer\nFor r As Integer = 0 To Ubound(grid)\n"
     "  For c As Integer = 0 To Ubound(grid, 2)\n    grid(r, c) = r * 10 + c\n  Next\nNext\n"
     "Print Str(grid(2, 3)) + \" \" + Str(grid(1, 0)) + \" \" + Str(Ubound(grid, 1)) + "
     "Str(Ubound(grid, 2))\n"
     "Sub Fill()\n  Dim names(1, 1) As String\n  names(0, 1) = \"b\"\n"
     "  Print names(0, 1) + \"|\" + names(1, 1) + \"|\"\nEnd Sub\nFill\n"
     "Try\n  grid(0, 4) = 1\nCatch e As OutOfBoundsException\n  Print e.Message\nEnd Try\n"
     "Dim total As Integer\nFor Each v As Integer In grid\n  total = total + v\nNext\n"
     "Print Str(total)\n",
     "23 10 23\nb||\nindex (0, 4) is outside the array (Ubound 2, 3)\n138\n"},
    {"two_dimensional_arrays_as_parameters_results_and_redim",
     "Function Total(a(,) As Integer) As Integer\n  Dim t As Integer\n"
     "  For r As Integer = 0 To Ubound(a, 1)\n    For c As Integer = 0 To Ubound(a, 2)\n"
     "      t = t + a(r, c)\n    Next\n  Next\n  Return t\nEnd Function\n"
     "Sub Grow(ByRef a(,) As String)\n  Redim a(2, 2)\nEnd Sub\n"
     "Function Make() As Double(,)\n  Dim m(1, 1) As Double\n  m(1, 1) = 2.5\n  Return m\n"
     "End Function\n"
     "Dim g(1, 2) As Integer\nFor r As Integer = 0 To 1\n  For c As Integer = 0 To 2\n"
     "    g(r, c) = r * 10 + c\n  Next\nNext\nPrint Str(Total(g))\nRedim g(2, 1)\n"
     "Print Str(Ubound(g, 1)) + \" \" + Str(Ubound(g, 2)) + \" \" + Str(g(1, 1)) + \" \" + "
     "Str(g(2, 1)) + \" \" + Str(Total(g))\n"
     "Dim names(0, 0) As String\nnames(0, 0) = \"kept\"\nGrow names\n"
     "Print names(0, 0) + \" \" + Str(Ubound(names, 2))\nRedim names(-1, -1)\n"
     "Print Str(Ubound(names, 1)) + \" \" + Str(Ubound(names, 2))\nRedim names(3, -1)\n"
     "Print Str(Ubound(names, 1)) + \" \" + Str(Ubound(names, 2))\n"
     "Dim m(-1, -1) As Double\nm = Make()\nPrint Str(m(1, 1))\n"
     "Try\n  Redim g(1, -2)\nCatch e As OutOfBoundsException\n  Print e.Message\nEnd Try\n",
     "36\n2 1 11 0 22\nkept 2\n-1 -1\n3 -1\n2.5\nRedim to -2\n"},
    {"dictionaries_and_variants",
     "Dim d As New Dictionary\nd.Value(\"one\") = 1\nd.Value(\"Two\") = \"deux\"\n"
     "d.Value(3) = 2.5\nd.Value(\"ONE\") = 11\n"
     "Print Str(d.Count) + \" \" + Str(d.HasKey(\"two\")) + \" \" + Str(d.HasKey(\"three\"))\n"
     "Dim n As Integer = d.Value(\"one\")\nDim s As String = d.Value(\"two\")\n"
     "Dim x As Double = d.Value(3)\nPrint Str(n) + \" \" + s + \" \" + Str(x)\n"
     "Dim k As String = d.Key(1)\nPrint k\nd.Remove \"two\"\nPrint Str(d.Count)\n"
     "Dim v As Variant = 42\nDim t As String = v\nPrint t\n"
     "Dim p As New MemoryBlock(4)\nd.Value(\"block\") = p\n"
     "Dim back As MemoryBlock = d.Value(\"block\")\nPrint Str(back Is p)\n"
     "Dim fallback As Integer = d.Lookup(\"none\", 7)\nPrint Str(fallback)\n"
     "Try\n  Dim missing As Integer = d.Value(\"none\")\nCatch e As KeyNotFoundException\n"
     "  Print \"no key\"\nEnd Try\n"
     "Try\n  Dim wrong As MemoryBlock = d.Value(\"one\")\nCatch e As TypeMismatchException\n"
     "  Print \"mismatch\"\nEnd Try\n"
     "Sub Show(item As Variant)\n  Dim text As String = item\n  Print text\nEnd Sub\nShow 1.5\n"
     "d.Clear\nPrint Str(d.Count)\n",
     "3 True False\n11 deux 2.5\nTwo\n2\n42\nTrue\n7\nno key\nmismatch\n1.5\n0\n"},
    // Each member converts the held value; Type names what is held, exactly for the 64-bit
    // types, which a Dictionary keeps too.
    {"variant_members_and_types",
     "Dim v As Variant = 42\nDim s As Variant = \"7\"\nDim n As Variant\nDim d As Variant = 2.5\n"
     "Dim b As Variant = True\nDim big As Variant = &hFFFFFFFFFF\nDim c As Currency = 1.25\n"
     "Dim cv As Variant = c\nDim u As UInt64 = -1\nDim uv As Variant = u\n"
     "Print Str(v.IntegerValue) + \" \" + v.StringValue + \" \" + Str(s.IntegerValue + 1) + \" \" "
     "+ Str(d.IntegerValue) + \" \" + Str(b.IntegerValue) + \" \" + Str(v.BooleanValue) + \" \" "
     "+ Str(n.IntegerValue) + \" \" + n.StringValue + \" \" + Str(s.DoubleValue / 2)\n"
     "Print Str(v.Type) + \" \" + Str(s.Type) + \" \" + Str(n.Type) + \" \" + Str(d.Type) + \" \" "
     "+ Str(b.Type) + \" \" + Str(big.Type) + \" \" + Str(cv.Type) + \" \" + "
     "Str(VarType(&c102030)) + \" \" + Str(VarType(New Date)) + \" \" + "
     "Str(VarType(New Dictionary)) + \" \" + Str(VarType(CType(1.5, Single)))\n"
     "Print Str(n.IsNull) + \" \" + Str(IsNull(v)) + \" \" + Str(s.IsNumeric) + \" \" + "
     "Str(b.IsNumeric) + \" \" + Str(Variant.TypeString) + \" \" + Str(Variant.TypeLong) + \" \" "
     "+ Str(v.Type = Variant.TypeInteger)\n"
     "Print Str(big.Int64Value) + \" \" + uv.StringValue + \" \" + Str(uv.UInt64Value) + \" \" + "
     "cv.StringValue + \" \" + Str(cv.CurrencyValue * 2) + \" \" + Str(big.IntegerValue)\n"
     "Dim dict As New Dictionary\ndict.Value(\"u\") = u\nDim back As UInt64 = dict.Value(\"u\")\n"
     "Print Str(back) + \" \" + Str(b.StringValue = \"True\") + \" \" + Str(CType(\"true\", "
     "Variant).BooleanValue) + \" \" + Str(n.ObjectValue Is Nil)\n"
     "Try\n  Print Str(d.ObjectValue Is Nil)\nCatch e As TypeMismatchException\n  Print e.Message\n"
     "End Try\n",
     "42 42 8 2 1 True 0  3.5\n2 8 0 5 11 3 6 16 7 9 4\nTrue False True False 8 3 True\n"
     "1099511627775 18446744073709551615 18446744073709551615 1.25 2.5 -1\n"
     "18446744073709551615 True True True\nexpected Object but the host gave Double\n"},
    // A Variant holds an array itself, not a copy, and gives it back only as its own type.
    {"variants_hold_arrays",
     "Dim names() As String = Array(\"a\", \"b\")\nDim v As Variant = names\n"
     "Print Str(v.Type) + \" \" + Str(v.Type = Variant.TypeArray) + \" \" + Str(v.IsNull)\n"
     "Dim back() As String = v\nback.Append \"c\"\n"
     "Print Str(Ubound(names)) + \" \" + Str(back Is names)\nDim d As New Dictionary\n"
     "d.Value(\"list\") = names\nDim again() As String = d.Value(\"list\")\nPrint again(2)\n"
     "Try\n  Dim wrong() As Integer = v\nCatch e As TypeMismatchException\n  Print e.Message\n"
     "End Try\nTry\n  Dim n As Integer = v\nCatch e As TypeMismatchException\n"
     "  Print e.Message\nEnd Try\nDim w As Variant = names\nPrint Str(v = w)\n"
     "Dim nothing As Variant\nDim none() As Double = nothing\nPrint Str(none Is Nil)\n"
     "Sub Show(item As Variant)\n  Dim items() As String = item\n  Print Join(items, \",\")\n"
     "End Sub\nShow names\n"
     "Print Str(v.ArrayElementType) + \" \" + Str(CType(Array(1.5), Variant).ArrayElementType)\n"
     "Try\n  Print Str(nothing.ArrayElementType)\n"
     "Catch e As TypeMismatchException\n  Print e.Message\nEnd Try\n",
     "4096 True False\n2 True\nc\nexpected Integer() but the Variant holds String()\n"
     "expected Integer but the Variant holds String()\nTrue\nTrue\na,b,c\n8 5\n"
     "ArrayElementType of a Variant holding no array\n"},
    {"operators_on_variants_work_on_their_values",
     "Dim v As Variant = 42\nDim s As Variant = \"7\"\nDim n As Variant\nDim d As Variant = 2.5\n"
     "Dim b As Variant = True\nDim big As Variant = &hFFFFFFFFFF\nDim c As Currency = 1.25\n"
     "Dim cv As Variant = c\nDim top As Variant = 2147483647\n"
     "Dim sum As Variant = v + 1\nDim wrapped As Variant = top + 1\n"
     "Print Str(sum.IntegerValue) + \" \" + Str(sum.Type) + \" \" + Str(wrapped.IntegerValue) + "
     "\" \" + (s + s).StringValue + \" \" + Str((v + d).DoubleValue) + \" \" + "
     "Str((v * big).Int64Value) + \" \" + Str((v * big).Type) + \" \" + (cv * 3).StringValue + "
     "\" \" + Str((cv * 3).Type) + \" \" + Str((v + s).IntegerValue) + \" \" + "
     "Str((n + 1).IntegerValue)\n"
     "Dim i As Integer = v \\ 5\n"
     "Print Str(i) + \" \" + Str((v Mod 5).IntegerValue) + \" \" + Str((v / 8).DoubleValue) + "
     "\" \" + (-v).StringValue + \" \" + Str(Not b) + \" \" + Str(b And True) + \" \" + "
     "\"x\" + (v & \"!\")\n"
     "Print Str(v = 42) + \" \" + Str(v > s) + \" \" + Str(s = \"7\") + \" \" + Str(n = Nil) + "
     "\" \" + Str(v <> d) + \" \" + Str(v = \"42\") + \" \" + Str(big > v) + \" \" + "
     "Str(cv < 2) + \" \" + Str(n = v) + \" \" + Str(b = True) + \" \" + Str(s < \"a\")\n"
     "Try\n  Dim bad As Variant = b + 1\nCatch e As TypeMismatchException\n  Print e.Message\n"
     "End Try\n"
     "Try\n  Print Str(New Dictionary < v)\nCatch e As TypeMismatchException\n  Print e.Message\n"
     "End Try\n"
     "Try\n  Print Str(n < v)\nCatch e As TypeMismatchException\n  Print e.Message\n"
     "End Try\n",
     "43 2 -2147483648 77 44.5 46179488366550 3 3.75 6 49 1\n"
     "8 2 5.25 -42 False True x42!\n"
     "True True True True True True True True False True True\n"
     "a Variant holding Boolean is not a number\n"
     "a Variant holding Dictionary cannot be compared with one holding Integer\n"
     "a Nil Variant has no order\n"},
    // A WeakRef does not keep its object alive: once the last reference goes, Value is Nil.
    {"weak_refs_let_their_object_go",
     "Class Node\n  Dim Name As String\n  Dim Parent As WeakRef\nEnd Class\n"
     "Dim root As New Node\nroot.Name = \"root\"\nDim child As New Node\n"
     "child.Parent = New WeakRef(root)\nDim p As Node = Node(child.Parent.Value)\n"
     "Print p.Name + \" \" + Str(child.Parent.Value Is root)\np = Nil\nroot = Nil\n"
     "Print Str(child.Parent.Value Is Nil)\nDim empty As New WeakRef(Nil)\n"
     "Print Str(empty.Value Is Nil)\nTry\n  Dim w As New WeakRef(New Dictionary)\n"
     "Catch e As UnsupportedOperationException\n  Print e.Message\nEnd Try\n"
     "Dim o As Object = New Node\nPrint Str(o IsA Node)\n",
     "root True\nTrue\nTrue\na WeakRef refers to an object of a class written in host "
     "code\nTrue\n"},
    {"dictionary_keys_and_values_are_arrays_in_the_order_keys_came",
     "Dim d As New Dictionary\nd.Value(\"b\") = 2\nd.Value(3) = \"three\"\nd.Value(\"a\") = 1.5\n"
     "d.Value(\"B\") = 20\nDim keys() As Variant = d.Keys\nDim values() As Variant = d.Values()\n"
     "For i As Integer = 0 To Ubound(keys)\n  Dim k As String = keys(i)\n"
     "  Dim v As String = values(i)\n  Print k + \"=\" + v\nNext\n"
     "d.Remove \"b\"\nd.Value(\"c\") = 9\nPrint Str(Ubound(keys)) + \" \" + Str(d.Keys.Ubound)\n"
     "For Each k As Variant In d.Keys\n  Dim text As String = k\n  StdOut.Write text + "
     "\";\"\nNext\n"
     "d.Clear\nPrint Str(Ubound(d.Values))\n",
     "b=20\n3=three\na=1.5\n2 2\n3;a;c;-1\n"},
    {"for_each_converts_elements_of_another_type_to_the_variable_s",
     "Dim d As New Dictionary\nd.Value(\"a\") = 1\nd.Value(\"b\") = 2.5\n"
     "For Each k As String In d.Keys\n  Print k + \"=\" + d.Value(k).StringValue\nNext\n"
     "Dim total As Double\nFor Each v As Double In d.Values\n  total = total + v\nNext\n"
     "Dim ints() As Integer = Array(1, 2, 3)\nDim sum As Double\n"
     "For Each x As Double In ints\n  sum = sum + x / 2\nNext\n"
     "Print Str(total) + \" \" + Str(sum)\n",
     "a=1\nb=2.5\n3.5 3\n"},
    {"introspection_lists_a_classs_methods_and_properties_and_reads_them",
     "Class Animal\n"
     "  Dim Name As String = \"rex\"\n"
     "  Legs As Integer\n"
     "  Function Speak(times As Integer) As String\n"
     "    Return Name + \" speaks \" + Str(times)\n"
     "  End Function\n"
     "  Sub Rename(n As String)\n"
     "    Name = n\n"
     "  End Sub\n"
     "End Class\n"
     "Class Dog Inherits Animal\n"
     "  Dim Tail As Boolean\n"
     "  Function Speak(times As Integer) As String\n"
     "    Return \"woof x\" + Str(times)\n"
     "  End Function\n"
     "  Shared Function Make() As Dog\n"
     "    Return New Dog\n"
     "  End Function\n"
     "End Class\n"
     "Dim d As New Dog\n"
     "Dim t As Introspection.TypeInfo = Introspection.GetType(d)\n"
     "Print t.Name + \" \" + t.FullName + \" \" + Str(t.IsClass) + \" base \" + t.BaseType.Name\n"
     "Print Str(t.BaseType.BaseType Is Nil)\n"
     "For Each m As Introspection.MethodInfo In t.GetMethods\n"
     "  Dim line As String = m.Name + \"(\"\n"
     "  For Each p As Introspection.ParameterInfo In m.GetParameters\n"
     "    line = line + p.Name + \" As \" + p.ParameterType.Name\n"
     "  Next\n"
     "  line = line + \")\"\n"
     "  If m.ReturnType <> Nil Then line = line + \" As \" + m.ReturnType.Name\n"
     "  Print line\n"
     "Next\n"
     "Dim params() As Variant\n"
     "params.Append 3\n"
     "For Each m As Introspection.MethodInfo In Introspection.GetType(New Animal).GetMethods\n"
     "  If m.Name = \"Speak\" Then\n"
     "    Dim r As String = m.Invoke(d, params)\n"
     "    Print r\n"
     "  End If\n"
     "Next\n"
     "For Each p As Introspection.PropertyInfo In t.GetProperties\n"
     "  Dim v As String = p.Value(d)\n"
     "  Print p.Name + \" As \" + p.PropertyType.Name + \" = \" + v + \" \" + Str(p.CanRead) + "
     "Str(p.CanWrite)\n"
     "  If p.Name = \"Legs\" Then p.Value(d) = \"4\"\n"
     "Next\n"
     "Print Str(d.Legs)\n",
     "Dog Dog True base Animal\n"
     "True\n"
     "Speak(times As Integer) As String\n"
     "Make() As Dog\n"
     "Rename(n As String)\n"
     "woof x3\n"
     "Tail As Boolean = False TrueTrue\n"
     "Name As String = rex TrueTrue\n"
     "Legs As Integer = 0 TrueTrue\n"
     "4\n"},
    {"introspection_reads_and_assigns_computed_properties",
     "Class Box\n"
     "  Dim mSide As Integer = 2\n"
     "  Property Side As Integer\n"
     "    Get\n"
     "      Return mSide\n"
     "    End Get\n"
     "    Set(value As Integer)\n"
     "      mSide = value\n"
     "    End Set\n"
     "  End Property\n"
     "  Property Area As Integer\n"
     "    Get\n"
     "      Return mSide * mSide\n"
     "    End Get\n"
     "  End Property\n"
     "End Class\n"
     "Dim b As New Box\n"
     "For Each p As Introspection.PropertyInfo In Introspection.GetType(b).GetProperties\n"
     "  Dim v As Integer = p.Value(b)\n"
     "  Print p.Name + \" \" + p.PropertyType.Name + \" \" + Str(v) + \" \" + Str(p.CanRead) + "
     "Str(p.CanWrite)\n"
     "  If p.Name = \"Side\" Then p.Value(b) = \"5\"\n"
     "  If p.Name = \"Area\" Then\n"
     "    Try\n"
     "      p.Value(b) = 1\n"
     "    Catch e As UnsupportedOperationException\n"
     "      Print e.Message\n"
     "    End Try\n"
     "  End If\n"
     "Next\n"
     "Print Str(b.Side) + \" \" + Str(b.Area)\n",
     "mSide Integer 2 TrueTrue\n"
     "Area Integer 4 TrueFalse\n"
     "the property Area cannot be assigned to\n"
     "Side Integer 2 TrueTrue\n"
     "5 25\n"},
    {"introspection_names_the_built_in_classes_as_host_code_writes_them",
     "Dim m As New MemoryBlock(2)\n"
     "Print Introspection.GetType(m).Name + \" \" + "
     "Introspection.GetType(GetFolderItem(\"\")).Name\n",
     "MemoryBlock FolderItem\n"},
    {"introspection_invokes_methods_with_variant_parameters",
     "Class Counter\n"
     "  Dim Total As Integer\n"
     "  Sub Add(n As Integer, times As Integer)\n"
     "    Total = Total + n * times\n"
     "  End Sub\n"
     "  Shared Function Twice(n As Integer) As Integer\n"
     "    Return n * 2\n"
     "  End Function\n"
     "End Class\n"
     "Function Find(t As Introspection.TypeInfo, name As String) As Introspection.MethodInfo\n"
     "  For Each m As Introspection.MethodInfo In t.GetMethods\n"
     "    If m.Name = name Then Return m\n"
     "  Next\n"
     "End Function\n"
     "Dim c As New Counter\n"
     "Dim t As Introspection.TypeInfo = Introspection.GetType(c)\n"
     "Dim add As Introspection.MethodInfo = Find(t, \"Add\")\n"
     "Dim args() As Variant\n"
     "args.Append 2\n"
     "args.Append 5\n"
     "Call add.Invoke(c, args)\n"
     "Dim text() As Variant\n"
     "text.Append \"3\"\n"
     "text.Append 1.9\n"
     "Call add.Invoke(c, text)\n"
     "Print Str(c.Total)\n"
     "Dim twice As Introspection.MethodInfo = Find(t, \"Twice\")\n"
     "Dim one() As Variant\n"
     "one.Append 21\n"
     "Dim r As Integer = twice.Invoke(Nil, one)\n"
     "Print Str(r) + \" \" + Str(twice.IsShared) + \" \" + Str(add.IsShared)\n"
     "Try\n"
     "  Call add.Invoke(c, one)\n"
     "Catch e As UnsupportedOperationException\n"
     "  Print e.Message\n"
     "End Try\n"
     "Try\n"
     "  Call add.Invoke(New Dictionary, args)\n"
     "Catch e As TypeMismatchException\n"
     "  Print e.Message\n"
     "End Try\n"
     "Try\n"
     "  Call add.Invoke(Nil, args)\n"
     "Catch e As NilObjectException\n"
     "  Print e.Message\n"
     "End Try\n"
     "Try\n"
     "  Dim none As Counter\n"
     "  Call Introspection.GetType(none)\n"
     "Catch e As NilObjectException\n"
     "  Print e.Message\n"
     "End Try\n"
     "Dim f As FolderItem = GetFolderItem(\"\")\n"
     "Dim child As Introspection.MethodInfo = Find(Introspection.GetType(f), \"Child\")\n"
     "Dim name() As Variant\n"
     "name.Append \"x.txt\"\n"
     "Dim item As FolderItem = child.Invoke(f, name)\n"
     "Print item.Name + \" \" + child.ReturnType.Name + \" \" + "
     "child.GetParameters.Pop.ParameterType.Name\n"
     "For Each p As Introspection.PropertyInfo In Introspection.GetType(f).GetProperties\n"
     "  If p.Name = \"Name\" Then\n"
     "    Dim n As String = p.Value(item)\n"
     "    Print n + \" \" + Str(p.CanWrite) + \" \" + p.PropertyType.Name\n"
     "  End If\n"
     "Next\n"
     "Dim a() As Integer\n"
     "Print Str(Introspection.GetType(New Counter).BaseType Is Nil)\n",
     "13\n"
     "42 True False\n"
     "Invoke of Add was given 1 parameters; it takes 2\n"
     "Invoke of Counter.Add(n As Integer, times As Integer) was given an object of another class\n"
     "Invoke of Add was given Nil\n"
     "Introspection.GetType was given Nil\n"
     "x.txt FolderItem String\n"
     "x.txt False String\n"
     "True\n"},
    {"timers_fire_on_the_window_servers_clock",
     "Class Ticker Inherits Timer\n"
     "  Dim Count As Integer\n"
     "  Event Action()\n"
     "    Count = Count + 1\n"
     "    Print \"tick \" + Str(Count)\n"
     "    If Count = 3 Then Me.Mode = Timer.ModeOff\n"
     "  End Event\n"
     "End Class\n"
     "Dim t As New Ticker\n"
     "Print Str(t.Mode) + \" \" + Str(t.Period)\n"
     "t.Period = 100\n"
     "WindowServer.Run 1\n"
     "Print \"after \" + Str(t.Count) + \" \" + Str(t.Mode)\n"
     "Sub Once(source As Timer)\n"
     "  Print \"once\"\n"
     "End Sub\n"
     "Dim s As New Timer\n"
     "s.Period = 50\n"
     "s.Mode = Timer.ModeSingle\n"
     "AddHandler s.Action, AddressOf Once\n"
     "WindowServer.Run 0.04\n"
     "Print \"not yet\"\n"
     "s.Reset\n"
     "WindowServer.Run 0.04\n"
     "Print \"still not\"\n"
     "WindowServer.Run 0.02\n"
     "Print Str(s.Mode)\n"
     "WindowServer.Run 1\n",
     "2 1000\n"
     "tick 1\n"
     "tick 2\n"
     "tick 3\n"
     "after 3 0\n"
     "not yet\n"
     "still not\n"
     "once\n"
     "0\n"},
    {"timers_stop_with_their_last_reference_and_raise_into_the_run",
     "Dim fired As Integer\n"
     "Class Failing Inherits Timer\n"
     "  Event Action()\n"
     "    fired = fired + 1\n"
     "    Raise New OutOfBoundsException\n"
     "  End Event\n"
     "End Class\n"
     "Class Ticker Inherits Timer\n"
     "  Event Action()\n"
     "    Print \"should not tick\"\n"
     "  End Event\n"
     "End Class\n"
     "Sub Forget()\n"
     "  Dim lost As New Ticker\n"
     "  lost.Period = 10\n"
     "End Sub\n"
     "Forget\n"
     "WindowServer.Run 1\n"
     "Dim f As New Failing\n"
     "f.Period = 10\n"
     "Try\n"
     "  WindowServer.Run 1\n"
     "Catch e As OutOfBoundsException\n"
     "  Print \"caught from the timer after \" + Str(fired)\n"
     "End Try\n"
     "f.Mode = Timer.ModeOff\n"
     "WindowServer.Run 1\n"
     "Print \"done\"\n",
     "caught from the timer after 1\n"
     "done\n"},
    // Enabled holds a timer in its mode; enabling counts from then, and starts nothing while
    // the mode is off.
    {"timers_enabled_apart_from_their_mode",
     "Dim ticks As Integer\n"
     "Sub Tick(source As Timer)\n"
     "  ticks = ticks + 1\n"
     "End Sub\n"
     "Dim t As New Timer\n"
     "AddHandler t.Action, AddressOf Tick\n"
     "t.Period = 100\n"
     "Print Str(t.Enabled)\n"
     "t.Enabled = False\n"
     "WindowServer.Run 1\n"
     "Print Str(ticks) + \" \" + Str(t.Mode) + \" \" + Str(t.Enabled)\n"
     "WindowServer.Run 0.05\n"
     "t.Enabled = True\n"
     "WindowServer.Run 0.35\n"
     "Print Str(ticks)\n"
     "t.Mode = Timer.ModeSingle\n"
     "WindowServer.Run 1\n"
     "Print Str(ticks) + \" \" + Str(t.Mode) + \" \" + Str(t.Enabled)\n"
     "t.Enabled = False\n"
     "t.Enabled = True\n"
     "WindowServer.Run 1\n"
     "t.Enabled = False\n"
     "t.Mode = Timer.ModeMultiple\n"
     "WindowServer.Run 1\n"
     "Print Str(ticks)\n"
     "t.Enabled = True\n"
     "WindowServer.Run 0.25\n"
     "Print Str(ticks)\n",
     "True\n0 2 False\n3\n4 0 True\n4\n6\n"},
    {"thread_priorities_at_the_extremes",
     "Class W Inherits Thread\n"
     "  Event Run()\n"
     "    For i As Integer = 1 To 30\n"
     "    Next\n"
     "    Print \"w done\"\n"
     "  End Event\n"
     "End Class\n"
     "Dim w As New W\n"
     "w.Priority = 2147483647\n"
     "w.Run\n"
     "For i As Integer = 1 To 5\n"
     "Next\n"
     "Dim v As New W\n"
     "v.Priority = -3\n"
     "v.Run\n"
     "While v.State <> Thread.NotRunning Or w.State <> Thread.NotRunning\n"
     "Wend\n"
     "Print Str(w.Priority) + \" \" + Str(v.Priority)\n",
     "w done\n"
     "w done\n"
     "2147483647 -3\n"},
    {"threads_take_turns_at_loop_boundaries",
     "Class Counter Inherits Thread\n"
     "  Dim Label As String\n"
     "  Dim Steps() As String\n"
     "  Event Run()\n"
     "    For i As Integer = 1 To 3\n"
     "      Print Label + Str(i)\n"
     "      Me.Sleep 0\n"
     "      For j As Integer = 1 To 100\n"
     "      Next\n"
     "    Next\n"
     "  End Event\n"
     "End Class\n"
     "Dim a As New Counter\n"
     "a.Label = \"a\"\n"
     "Dim b As New Counter\n"
     "b.Label = \"b\"\n"
     "Print Str(a.State)\n"
     "a.Run\n"
     "b.Run\n"
     "Print Str(a.State) + \" \" + Str(a.Priority)\n"
     "While a.State <> Thread.NotRunning Or b.State <> Thread.NotRunning\n"
     "Wend\n"
     "Print \"both done\"\n",
     "4\n"
     "1 5\n"
     "a1\n"
     "b1\n"
     "a2\n"
     "b2\n"
     "a3\n"
     "b3\n"
     "both done\n"},
    {"threads_suspend_resume_sleep_kill_and_end_with_the_program",
     "Class Worker Inherits Thread\n"
     "  Dim Count As Integer\n"
     "  Event Run()\n"
     "    Dim keep As New Dictionary\n"
     "    While True\n"
     "      Count = Count + 1\n"
     "    Wend\n"
     "  End Event\n"
     "End Class\n"
     "Function Depth(n As Integer) As Integer\n"
     "  Return Depth(n + 1) + 1\n"
     "End Function\n"
     "Class Deep Inherits Thread\n"
     "  Event Run()\n"
     "    Try\n"
     "      Call Depth(0)\n"
     "    Catch e As StackOverflowException\n"
     "      Print \"overflow caught in the thread\"\n"
     "    End Try\n"
     "  End Event\n"
     "End Class\n"
     "Sub Job(t As Thread)\n"
     "  Print \"handled \" + Str(t.State)\n"
     "End Sub\n"
     "Dim w As New Worker\n"
     "w.Run\n"
     "For i As Integer = 1 To 200\n"
     "Next\n"
     "Print Str(w.Count > 0)\n"
     "w.Suspend\n"
     "Print Str(w.State)\n"
     "Dim seen As Integer = w.Count\n"
     "For i As Integer = 1 To 200\n"
     "Next\n"
     "Print Str(w.Count = seen)\n"
     "w.Resume\n"
     "For i As Integer = 1 To 200\n"
     "Next\n"
     "Print Str(w.Count > seen)\n"
     "w.Kill\n"
     "Print Str(w.State)\n"
     "Dim d As New Deep\n"
     "d.Run\n"
     "While d.State <> Thread.NotRunning\n"
     "Wend\n"
     "Dim h As New Thread\n"
     "AddHandler h.Run, AddressOf Job\n"
     "h.Run\n"
     "While h.State <> Thread.NotRunning\n"
     "Wend\n"
     "Dim s As New Worker\n"
     "s.Run\n"
     "s.Sleep 50\n"
     "Dim t0 As Double = Microseconds\n"
     "While s.State = Thread.Sleeping\n"
     "Wend\n"
     "Print Str(Microseconds - t0 >= 40000) + \" \" + Str(s.State)\n"
     "Print \"end with one running\"\n",
     "True\n"
     "2\n"
     "True\n"
     "True\n"
     "4\n"
     "overflow caught in the thread\n"
     "handled 0\n"
     "True 1\n"
     "end with one running\n"},
    {"binary_streams_read_a_string",
     "Dim b As New BinaryStream(\"AB\" + Chr(0) + Chr(1))\n"
     "Print Str(b.Length) + \" \" + Str(b.ReadInt16) + \" \" + Str(b.ReadInt16) + \" \" + "
     "Str(b.EOF)\n"
     "b.Position = 1\n"
     "b.LittleEndian = True\n"
     "Print b.Read(1) + \" \" + Str(b.Position)\n"
     "Try\n"
     "  b.WriteInt8 1\n"
     "Catch e As IOException\n"
     "  Print e.Message\n"
     "End Try\n"
     "Dim empty As New BinaryStream(\"\")\n"
     "Print Str(empty.Length) + \" \" + Str(empty.EOF) + \" [\" + empty.Read(5) + \"]\"\n"
     "Dim short As New BinaryStream(\"abc\")\n"
     "Print short.Read(2000000000) + \" \" + Str(short.EOF)\n",
     "4 16706 1 True\n"
     "B 2\n"
     "WriteInt8: the stream was opened for reading only\n"
     "0 True []\n"
     "abc True\n"},
    {"shared_properties_and_methods",
     "Class Counter\n  Shared Count As Integer\n  Shared Names() As String\n  Dim Id As Integer\n"
     "  Sub Constructor()\n    Count = Count + 1\n    Id = Count\n    Names.Append \"c\" + "
     "Str(Id)\n  End Sub\n"
     "  Shared Function Make() As Counter\n    Return New Counter\n  End Function\n"
     "  Shared Function Total() As Integer\n    Return Count\n  End Function\n"
     "  Function Describe() As String\n    Return Str(Id) + \"/\" + Str(Total)\n  End Function\n"
     "End Class\nClass Special Inherits Counter\nEnd Class\n"
     "Dim a As New Counter\nDim b As Counter = Counter.Make()\nDim c As Counter = Counter.Make\n"
     "Print Str(Counter.Count) + \" \" + Str(Counter.Total()) + \" \" + b.Describe + \" \" + "
     "Join(Counter.Names, \",\")\n"
     "Counter.Count = 10\nDim s As New Special\n"
     "Print Str(Counter.Count) + \" \" + Str(Special.Count) + \" \" + s.Describe\n",
     "3 3 2/3 c1,c2,c3\n11 11 11/11\n"},
    {"shared_members_through_an_instance_are_the_declared_class_s",
     "Class Counter\n  Shared Count As Integer = 2\n  Shared Names(1) As String\n"
     "  Shared Function Make() As Counter\n    Return New Counter\n  End Function\n"
     "  Shared Function Twice(n As Integer) As Integer\n    Return n * 2\n  End Function\n"
     "  Function Show() As String\n    Return Str(Me.Count) + \" \" + Str(Me.Twice(Me.Count))\n"
     "  End Function\nEnd Class\nClass Special Inherits Counter\nEnd Class\n"
     "Dim c As New Counter\nDim s As Special = New Special\nDim none As Counter\n"
     "c.Count = c.Count + 5\ns.Names(1) = \"b\"\n"
     "Print Str(Counter.Count) + \" \" + Str(s.Count) + \" \" + Str(none.Count) + \" \" + "
     "c.Names(1) + \" \" + Str(c.Twice(4)) + \" \" + c.Show\n"
     "Dim m As Counter = none.Make\nPrint Str(m Is Nil) + \" \" + Str(none.Make() Is Nil)\n",
     "7 7 7 b 8 7 14\nFalse False\n"},
    {"shared_properties_take_initial_values_before_the_program_starts",
     "Print Str(Tally.Count) + \" \" + Tally.Label + \" \" + Str(Tally.Ratio) + \" \" + "
     "Str(Ubound(Tally.Slots)) + \" \" + Str(Tally.Block.Size) + \" \" + Str(Tally.Doubled)\n"
     "Tally.Count = Tally.Count + 1\nPrint Str(Tally.Count)\n"
     "Class Tally\n  Const kStart = 5\n  Shared Count As Integer = kStart\n"
     "  Shared Dim Label As String = \"tally\"\n  Shared Property Ratio As Double = 0.5\n"
     "  Shared Slots(3) As Integer\n  Shared Block As New MemoryBlock(8)\n"
     "  Shared Doubled As Integer = Start()\n"
     "  Shared Function Start() As Integer\n    Return Count * 2\n  End Function\nEnd Class\n"
     "Tally.Slots(3) = 7\nPrint Str(Tally.Slots(3) + Tally.Slots(0))\n",
     "5 tally 0.5 3 8 10\n6\n7\n"},
};
// Rows with a Timer do not wait for real time to be read off: WindowServer.Run moves a clock on by
// the seconds it is given. In timers_fire_on_the_window_servers_clock a timer of 50 ms sees 40, is
// Reset, sees 40 again and still has not fired; the next 20 bring it to 60 since the Reset, and it
// fires once.
INSTANTIATE_TEST_SUITE_P(Library, Programs, ::testing::ValuesIn(kLibrary),
                         [](const auto& info) { return std::string(info.param.name); });

// GMTOffset follows the local zone's rules at the moment the Date holds, summer time too.
TEST(Library, GMTOffsetIsTheLocalZonesAtTheDatesMoment) {
  // Remembered as null or as a text, for the same reason as HOME in the test of the special
  // folders: a zone that was not set has to be unset again at the end.
  const char* before = std::getenv("TZ");
  // A copy, since the storage behind getenv's pointer need not survive the setenv that follows.
  std::string saved = before ? before : "";
  // The rule is written out in full instead of naming a zone, so no zone files have to be
  // installed: five hours behind GMT, with summer time from the second Sunday in March to the
  // first Sunday in November.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  // Makes the C library take over the changed variable; conversions to local time may otherwise go
  // on with the zone it had read earlier.
  tzset();
  // The same Date is moved from January to July by its Month alone, so the offset has to be worked
  // out afresh from the moment it holds. The year 900000000 lies far outside any table of zone
  // changes; which of the two offsets holds then is left open, but it must be one of them.
  Outcome o =
      run("Dim d As New Date\nd.SQLDate = \"2009-01-15\"\nPrint Str(d.GMTOffset)\n"
          "d.Month = 7\nPrint Str(d.GMTOffset)\nd.Year = 900000000\n"
          "Print Str(d.GMTOffset = -5 Or d.GMTOffset = -4)\n");
  // The zone is put back before the results are compared. Everything needed for the comparison is
  // already in o.
  if (before)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  // Without this second call the library would keep the zone of this test, and tests after it that
  // print local dates could see it.
  tzset();
  EXPECT_EQ(o.err, "");
  // -5 is standard time in January and -4 summer time in July, as hours ahead of GMT.
  EXPECT_EQ(o.out, "-5\n-4\nTrue\n");
}

// Three ways to the same stream: DebugLog ends its line by itself, Write does not, and WriteLine
// does. The a and the b therefore come out as one line, after the note.
TEST(Library, DebugLogAndStdErrWriteToTheErrorStream) {
  Outcome o = run("System.DebugLog \"note\"\nStdErr.Write \"a\"\nStdErr.WriteLine \"b\"\n");
  // Text in the error stream does not make a run a failed one. The status stays 0, so a caller can
  // tell a program's own notes from an error report only by it.
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "note\nab\n");
}

// The array is empty, so a Sort that merely looked at its elements would have nothing to object
// to. The refusal rests on the declared element type and comes before the run, as status 2 shows.
TEST(Library, SortRefusesAnArrayOfObjects) {
  Outcome o = run("Dim a() As LangProbe\na.Sort\n");
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(
      o.err,
      "test.rbs:2:3: Sort needs an array of numbers, Booleans or Strings, not of LangProbe\n");
}

// Quit passes every Catch, runs the Finally blocks on its way and ends with its status, from
// the main program and from an event a plug-in raised.
TEST(Library, QuitEndsTheProgramWithItsStatus) {
  // The Try has a Catch without a class, the kind that takes any exception. Quit has to pass it
  // all the same, while the Finally of the same block is still run.
  Outcome o =
      run("Print \"a\"\nTry\n  Quit 3\nCatch\n  Print \"caught\"\nFinally\n  Print \"finally\"\n"
          "End Try\nPrint \"never\"\n");
  EXPECT_EQ(o.status, 3);
  // Nothing after the Quit is printed except the text of the Finally block: not the Catch, and not
  // the line that follows End Try.
  EXPECT_EQ(o.out, "a\nfinally\n");
  EXPECT_EQ(o.err, "");

  // The same through native code: Quit happens in an event that the plug-in raised from Fire, and
  // has to travel through the plug-in to the main program without turning into an exception that
  // its Catch could see.
  o =
      run("Class Quitter Inherits LangProbe\n  Event Measure(x As Double) As Double\n    Quit 4\n"
          "  End Event\nEnd Class\nDim q As New Quitter(0)\nTry\n  Print Str(q.Fire(1))\n"
          "Catch e As RuntimeException\n  Print \"caught\"\nEnd Try\nPrint \"never\"\n");
  EXPECT_EQ(o.status, 4);
  // Neither the result of Fire nor the text in the Catch appears, so the call that was under way
  // was given up and not completed with some default value.
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
  // q, the arguments of the event and whatever the plug-in held for the call are all released
  // although none of the methods involved returned normally.
  EXPECT_EQ(o.live_objects, 0);

  // Without a number Quit gives 0, the same status as running to the end. The text it printed is
  // not looked at here.
  EXPECT_EQ(run("Quit\nPrint \"never\"\n").status, 0);
}

// A run given a step limit ends once its loop passes and calls have reached it, wherever it
// is: as Quit does, past every Catch, with the Finally blocks on its way (which get no step
// more), and from an event a plug-in raised; the main program's own call is its first step.
TEST(Library, AStepLimitEndsEndlessProgramsAsQuitDoes) {
  // The rows share the limit of 5 steps. The call of the main program uses the first, which leaves
  // four loop passes or calls: the endless Do prints x four times, and the recursion prints in
  // four times, before the fifth of them would be the sixth step.
  const struct {
    const char* name;
    // None of these programs would end by itself, apart from the limit, so a limit that failed to
    // count one kind of step would show as a test that hangs.
    const char* source;
    // Statements that are neither a loop pass nor a call cost nothing, which is why the Print in
    // the Finally of the fourth row still appears, while the For loop in the fifth row's Finally
    // does not get to its first pass.
    const char* out;
  } cases[] = {
      {"an empty endless loop", "While True\nWend\nPrint \"never\"\n", ""},
      {"four passes, then the end", "Do\n  Print \"x\"\nLoop\n", "x\nx\nx\nx\n"},
      {"endless recursion", "Sub Again()\n  Print \"in\"\n  Again\nEnd Sub\nAgain\n",
       "in\nin\nin\nin\n"},
      {"a Catch does not take it",
       "Try\n  While True\n  Wend\nCatch\n  Print \"caught\"\nFinally\n  Print \"finally\"\n"
       "End Try\nPrint \"never\"\n",
       "finally\n"},
      {"a loop in Finally makes no pass",
       "Try\n  While True\n  Wend\nFinally\n  For i As Integer = 1 To 3\n    Print \"f\"\n  Next\n"
       "End Try\n",
       ""},
      {"an event a plug-in raised",
       "Class Looper Inherits LangProbe\n  Event Measure(x As Double) As Double\n    While True\n"
       "    Wend\n  End Event\nEnd Class\nDim q As New Looper(0)\nTry\n  Print Str(q.Fire(1))\n"
       "Catch e As RuntimeException\n  Print \"caught\"\nEnd Try\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set up by hand in the manner of run(), which offers no way to pass a step limit.
    rt::Runtime runtime;
    runtime.load_plugin(PROBE_PLUGIN_PATH);
    // Taken after the plug-in was loaded, so that the comparison at the end of the pass sees only
    // what the program itself left.
    long before = runtime.live_object_count();
    qvr::lang::RunOptions options;
    options.out = std::tmpfile();
    options.err = std::tmpfile();
    // Small enough to be counted by hand in each row. It is the same number that the expected
    // message below names.
    options.step_limit = 5;
    // The run counts as one that failed, with the status of an uncaught exception, although no
    // exception was raised and no Catch was offered one.
    EXPECT_EQ(qvr::lang::run_source("test.rbs", c.source, options),
              qvr::lang::kRunUnhandledException);
    EXPECT_EQ(read_all(options.out), c.out);
    // A complete text with no line number and no trace, unlike the report of an exception. The
    // program may be anywhere when its steps run out.
    EXPECT_EQ(read_all(options.err), "test.rbs: the run was ended after its 5 steps\n");
    // A run that is cut off has to release what it holds just as one that ends by itself; the row
    // with the plug-in's event also has an object and a native call in progress.
    EXPECT_EQ(runtime.live_object_count(), before);
  }
  // Without a limit a program runs to its end.
  EXPECT_EQ(run("For i As Integer = 1 To 10000\nNext\nPrint \"done\"\n").out, "done\n");
}

// A string that doubles itself stops at the run's string limit, or at the memory there is, with
// an OutOfMemoryException host code may catch; a string at the limit is still made.
TEST(Library, AStringPastItsLimitRaisesOutOfMemoryException) {
  // Three programs under one limit: one catches the exception, one does not, and one stays exactly
  // within the limit.
  const struct {
    const char* source;
    // 0 for the programs that reach their end, the one that caught the exception among them, and 1
    // where nobody caught it.
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"Dim s As String = \"x\"\nTry\n  While True\n    s = s + s\n  Wend\n"
       "Catch e As OutOfMemoryException\n  Print Str(Len(s)) + \" \" + e.Message\nEnd Try\n",
       0, "512 there is no room for a string of 1024 bytes\n", ""},
      {"Dim s As String = \"x\"\nWhile Len(s) < 1000\n  s = s + s\nWend\n", 1, "",
       "test.rbs:3: OutOfMemoryException: there is no room for a string of 1024 bytes\n"},
      {"Dim s As String = \"x\"\nFor i As Integer = 1 To 999\n  s = s + \"y\"\nNext\n"
       "Print Str(Len(s))\n",
       0, "1000\n", ""},
  };
  // Built by hand because run() has no parameter for the string limit. The source itself is the
  // trace, as the rows have no names.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.source);
    rt::Runtime runtime;
    runtime.load_plugin(PROBE_PLUGIN_PATH);
    qvr::lang::RunOptions options;
    options.out = std::tmpfile();
    options.err = std::tmpfile();
    // In bytes. Doubling from one character gives 1, 2, 4 and so on to 512; the next would have
    // 1024, more than 1000, and is refused with that number in its message. The variable keeps its
    // 512 characters, since the assignment did not take place. The third row adds 999 letters to
    // one and lands on 1000, which is still allowed.
    options.string_limit = 1000;
    EXPECT_EQ(qvr::lang::run_source("test.rbs", c.source, options), c.status);
    EXPECT_EQ(read_all(options.out), c.out);
    EXPECT_EQ(read_all(options.err), c.err);
  }
}

// Host Subs and plug-in methods pick among overloads by one rule: the fewest conversions, a
// lossless one before one that may lose.
TEST(Overloads, HostCodeAndPluginsPickTheSameVersion) {
  // Each row passes a variable of one type to two pairs of overloads, Which in host code and
  // ProbeTwice in the plug-in, both with an Integer and a Double version. A Single fits neither
  // exactly, and the version that cannot lose its fraction has to win.
  const struct {
    const char* type;
    const char* value;
    // The word comes from the host function, the number from the plug-in. For 2.5 the Double
    // version gives 5, while an Integer version would have cut the value to 2 and given 4, so the
    // number shows which one the plug-in side chose.
    const char* shows;
  } cases[] = {
      {"Integer", "3", "Integer 6"},
      {"Single", "2.5", "Double 5"},
      {"Double", "2.5", "Double 5"},
  };
  for (const auto& c : cases) {
    // Type and value are the only parts that differ, and the same variable v is passed to both, so
    // the two choices are made from the same argument type.
    std::string program =
        "Function Which(n As Integer) As String\n  Return \"Integer\"\nEnd Function\n"
        "Function Which(d As Double) As String\n  Return \"Double\"\nEnd Function\n"
        "Dim v As " +
        std::string(c.type) + " = " + c.value + "\nPrint Which(v) + \" \" + Str(ProbeTwice(v))\n";
    SCOPED_TRACE(program);
    Outcome o = run(program);
    EXPECT_EQ(o.err, "");
    EXPECT_EQ(o.out, std::string(c.shows) + "\n");
  }
}

// ---- the window server's input ----

namespace {

// Drives a window from the outside through WindowServer and prints what arrives. The window's
// contents begin at (60, 80) on the screen, so the mouse at (70, 95) comes in as (10, 15), and
// dragging by 10 moves Left from 60 to 70. Modifiers, Scroll and CollapseWindow are called too but
// have no event in this class, so they must pass without a trace.
TEST(WindowServerInput, TheUsersInputReachesTheWindowsEvents) {
  Outcome o =
      run("Class Pad Inherits Window\n"
          "  Event MouseDown(x As Integer, y As Integer) As Boolean\n"
          "    Print \"down \" + Str(x) + \" \" + Str(y)\n    Return True\n  End Event\n"
          "  Event Moved()\n    Print \"moved to \" + Str(Left)\n  End Event\n"
          "  Event Resized()\n    Print \"resized to \" + Str(Width)\n  End Event\n"
          "End Class\n"
          "Dim p As New Pad\np.Show\n"
          "WindowServer.Modifiers &h200\n"
          "WindowServer.MouseMove 70, 95\nWindowServer.MouseDown\nWindowServer.MouseUp\n"
          "WindowServer.Scroll 1, -3\n"
          "WindowServer.DragWindow p, 10, 0\nWindowServer.ResizeWindow p, 320, 200\n"
          "WindowServer.CollapseWindow p\nWindowServer.CollapseWindow p, False\n"
          "p.Close\nWindowServer.DragWindow p, 1, 1\n");
  // Three lines from three events. Collapsing the window and bringing it back causes neither Moved
  // nor Resized, or there would be more.
  EXPECT_EQ(o.out, "down 10 15\nmoved to 70\nresized to 320\n");
  // The last statement drags the window after it was closed, which is an exception and not
  // something quietly ignored; nothing catches it, and so the run ends with 1.
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err.rfind("test.rbs:25: RuntimeException: WindowServer.DragWindow: the window is "
                        "closed",
                        0),
            0u)
      << o.err;
}

// The close button of a window at the default place (structure from (59, 58)) lies 8 points
// in and 4 down, 14 across; the zoom button 50 points in. A press that leaves the button before
// the release does nothing.
TEST(WindowServerInput, ClicksOnTheTitleBarsButtonsReachCancelCloseAndClose) {
  // The first click asks CancelClose, which answers True because Saved is False, and the window
  // stays. The second press is moved to (300, 69) before the release and must not even ask. The
  // button centres follow from the measures above: 59 + 8 + 7 = 74 across and 58 + 4 + 7 = 69 down
  // for closing, 59 + 50 + 7 = 116 across for zooming.
  Outcome o =
      run("Class Doc Inherits Window\n"
          "  Dim Saved As Boolean\n"
          "  Event CancelClose(appQuitting As Boolean) As Boolean\n"
          "    Print \"asked, quitting \" + Str(appQuitting)\n    Return Not Saved\n  End Event\n"
          "  Event Close()\n    Print \"closing\"\n  End Event\n"
          "  Event Resized()\n    Print \"resized to \" + Str(Width) + \" x \" + Str(Height)\n"
          "  End Event\n"
          "End Class\n"
          "Dim d As New Doc\nd.Show\n"
          "WindowServer.MouseMove 74, 69\nWindowServer.MouseDown\nWindowServer.MouseUp\n"
          "Print \"open: \" + Str(d.Handle <> 0)\n"
          "d.Saved = True\n"
          "WindowServer.MouseDown\nWindowServer.MouseMove 300, 69\nWindowServer.MouseUp\n"
          "Print \"open: \" + Str(d.Handle <> 0)\n"
          "WindowServer.MouseMove 116, 69\nWindowServer.MouseDown\nWindowServer.MouseUp\n"
          "WindowServer.MouseMove 15, 33\nWindowServer.MouseDown\nWindowServer.MouseUp\n"
          "Print \"open: \" + Str(d.Handle <> 0)\n");
  // No event raises anything and every call finds its window, so the program has to end without a
  // word here. A window closed by its button is asked for its Handle afterwards, which gives 0 and
  // is no error.
  EXPECT_EQ(o.err, "");
  // Zoomed, the window's structure fills the screen below the menu bar: its close button
  // lies at (8, 26).
  EXPECT_EQ(o.out,
            "asked, quitting False\nopen: True\nopen: True\nresized to 1438 x 855\n"
            "asked, quitting False\nclosing\nopen: False\n");
}

// What host code raises in an event that the window server's input or clock caused reaches
// the host call that caused it: caught there, or reported with its line and the event's. An
// assignment that moves or sizes a window is the call that caused its Moved and Resized, also
// when it is made in an event while another exception waits for the call around (there
// WindowServer.Run, for a's Paint; b's Paint, after it, moves b and uncovers a, which paints
// again).
TEST(WindowServerInput, WhatAnEventRaisesReachesTheCallThatCausedIt) {
  // Three programs, each a chain of situations: the window server's calls, assignments to
  // properties, and an assignment made inside an event while another exception is already on its
  // way.
  const struct {
    const char* program;
    int status;
    const char* out;
    // Empty when everything was caught. Otherwise the trace goes from the event directly to the
    // main program, at the line of the statement that caused it: 22 for the second DragWindow in
    // the first program, 18 for the assignment to Width in the second. The class name is followed
    // by an empty message, as the programs give none.
    const char* err;
  } cases[] = {
      {"Class Pad Inherits Window\n"
       "  Event Paint(g As Graphics)\n    Raise New OutOfBoundsException\n  End Event\n"
       "  Event Moved()\n    Raise New NilObjectException\n  End Event\n"
       "End Class\n"
       "Dim p As New Pad\np.Show\n"
       "Try\n  WindowServer.Run 0.1\n  Print \"painted\"\nCatch e As OutOfBoundsException\n"
       "  Print \"caught from Paint\"\nEnd Try\n"
       "Try\n  WindowServer.DragWindow p, 10, 0\nCatch e As NilObjectException\n"
       "  Print \"caught from Moved\"\nEnd Try\n"
       "WindowServer.DragWindow p, 1, 1\nPrint \"not reached\"\n",
       1, "caught from Paint\ncaught from Moved\n",
       "test.rbs:6: NilObjectException: \n  in Pad.Moved() at test.rbs:6\n"
       "  in the main program at test.rbs:22\n"},
      {"Class Pad Inherits Window\n"
       "  Event Moved()\n    Raise New NilObjectException\n  End Event\n"
       "  Event Resized()\n    Raise New OutOfBoundsException\n  End Event\n"
       "End Class\n"
       "Dim p As New Pad\n"
       "Try\n  p.Left = 10\n  Print \"not raised\"\nCatch e As NilObjectException\n"
       "  Print \"caught from Moved, at \" + Str(p.Left)\nEnd Try\n"
       "p.Title = \"calm\"\nPrint p.Title\np.Width = 300\nPrint \"not reached\"\n",
       1, "caught from Moved, at 10\ncalm\n",
       "test.rbs:6: OutOfBoundsException: \n  in Pad.Resized() at test.rbs:6\n"
       "  in the main program at test.rbs:18\n"},
      {"Class Pad Inherits Window\n  Dim Name As String\n"
       "  Event Paint(g As Graphics)\n    Print \"paint \" + Name\n"
       "    If Name = \"a\" Then Raise New NilObjectException\n"
       "    Try\n      Left = 5\n    Catch e As OutOfBoundsException\n"
       "      Print \"caught in the paint of \" + Name\n    End Try\n  End Event\n"
       "  Event Moved()\n    Raise New OutOfBoundsException\n  End Event\n"
       "End Class\n"
       "Dim a As New Pad\na.Name = \"a\"\nDim b As New Pad\nb.Name = \"b\"\na.Show\nb.Show\n"
       "Try\n  WindowServer.Run 0\nCatch e As NilObjectException\n"
       "  Print \"caught from the run\"\nEnd Try\n",
       0, "paint a\npaint b\ncaught in the paint of b\npaint a\ncaught from the run\n", ""},
  };
  // Runs with the probe plug-in, though the programs do not use it: Window and WindowServer are
  // available without the standard set.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    Outcome o = run(c.program);
    // The order of the lines is the order of the events. In the third program a paints and raises,
    // b paints and catches its own exception from Moved, a paints again because b moved away from
    // it, and only then does the first exception reach the Try around WindowServer.Run.
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.status, c.status);
    EXPECT_EQ(o.err, c.err);
    // An exception that waits while other events run is itself an object and has to be released
    // once it has been delivered, also when a second one from a's repeated painting came after it.
    EXPECT_EQ(o.live_objects, 0);
  }
}

// The same for an event a plug-in raises from its own Carbon handler.
TEST(WindowServerInput, WhatAPluginsEventRaisesReachesTheCallThatCausedIt) {
  // The overlay covers (100, 100) to (150, 150), so moving the mouse to (120, 120) lands inside
  // it. It has to be shown and its handler installed before the move, or the plug-in would have no
  // event to raise. The Try stands around the WindowServer call, which is the host statement that
  // caused everything.
  Outcome o =
      run("Class Spot Inherits OverlayWindowQVR\n"
          "  Event MouseMoved(x As Double, y As Double, ModifierKeys As Integer, MouseDeltaX As "
          "Double, MouseDeltaY As Double) As Boolean\n"
          "    Raise New OutOfBoundsException\n  End Event\nEnd Class\n"
          "Dim spot As New Spot\nCall spot.Create(100, 100, 50, 50)\nspot.InstallEventHandler\n"
          "spot.Show\nTry\n  WindowServer.MouseMove 120, 120\n  Print \"not raised\"\n"
          "Catch e As OutOfBoundsException\n  Print \"caught from the overlay\"\nEnd Try\n"
          "spot.Close\n",
          {}, Plugins::standard);
  EXPECT_EQ(o.err, "");
  // The line after the MouseMove must not be printed: the exception replaces the normal return of
  // that call and does not surface at some later statement.
  EXPECT_EQ(o.out, "caught from the overlay\n");
  EXPECT_EQ(o.status, 0);
}

// Each call whose work raises events gets what its events raise: a built-in method running the
// clock (a Timer's Action), the window server's input (a window's Moved), a plug-in's method
// and property (an overlay's WindowShown, WindowBoundsChanged). Caught by a Try around the call
// also when it is made in an event while another exception waits for the call around (b's
// Paint, in WindowServer.Run, after a's raised); uncaught, reported with the call's line.
TEST(WindowServerInput, WhatAnEventRaisesReachesTheBuiltInOrPluginCallThatCausedIt) {
  // The classes come first in each program, and the trace contains their line numbers, so the text
  // is tied to the table below: a line put in here moves every number after it. The notes at the
  // right give the lines of the four calls that cause an event. Cause picks one of them by name,
  // and Pad either raises from Paint or, with Inner set, calls Cause and catches what comes.
  const std::string kClasses =
      "Sub Fail(what As String)\n  Dim e As New OutOfBoundsException\n"
      "  e.Message = \"raised in \" + what\n  Raise e\nEnd Sub\n"
      "Class Tick Inherits Timer\n  Event Action()\n    Fail \"Action\"\n  End Event\nEnd Class\n"
      "Class Spot Inherits OverlayWindowQVR\n"
      "  Event WindowShown()\n    Fail \"WindowShown\"\n  End Event\n"
      "  Event WindowBoundsChanged()\n    Fail \"WindowBoundsChanged\"\n  End Event\n"
      "End Class\n"
      "Sub Cause(what As String, w As Window)\n"
      "  If what = \"DoEvents\" Then\n"
      "    Dim t As New Tick\n    t.Period = 10\n    t.Mode = Timer.ModeSingle\n"
      "    Dim app As New Application\n    app.DoEvents 50\n"                        // line 25
      "  ElseIf what = \"DragWindow\" Then\n    WindowServer.DragWindow w, 10, 0\n"  // 27
      "  Else\n    Dim s As New Spot\n    Call s.Create(0, 0, 20, 20)\n    s.InstallEventHandler\n"
      "    If what = \"Show\" Then\n      s.Show\n    Else\n      s.Left = 30\n    End If\n"  // 33,
                                                                                              // 35
      "  End If\nEnd Sub\n"
      "Class Pad Inherits Window\n  Dim Inner As String\n"
      "  Event Paint(g As Graphics)\n    If Inner = \"\" Then Raise New NilObjectException\n"
      "    Try\n      Cause Inner, Self\n    Catch e As OutOfBoundsException\n"
      "      Print \"caught: \" + e.Message\n    End Try\n  End Event\n"
      "  Event Moved()\n    Fail \"Moved\"\n  End Event\n"  // 50
      "End Class\n";
  // One row for each kind of call: a built-in method that runs the clock, a call of the window
  // server, a method of the plug-in and an assignment to one of its properties.
  const struct {
    // Serves twice: as the argument that selects the branch in Cause and as the value of Inner, by
    // which a window's Paint does the same.
    const char* call;
    // Each event passes its own name to Fail, so the message tells that the exception came from
    // the expected event and not from another one raised along the way.
    const char* message;
    const char* event;  // as the trace names it, with its line
    // Kept as text, since it is only joined into the expected trace.
    const char* line;   // of the call in Cause
  } cases[] = {
      {"DoEvents", "raised in Action", "Tick.Action() at test.rbs:8", "25"},
      {"DragWindow", "raised in Moved", "Pad.Moved() at test.rbs:50", "27"},
      {"Show", "raised in WindowShown", "Spot.WindowShown() at test.rbs:13", "33"},
      {"Left", "raised in WindowBoundsChanged", "Spot.WindowBoundsChanged() at test.rbs:16", "35"},
  };
  // Every cause is tried in two surroundings, inside a Paint with another exception waiting, and
  // directly from the main program with no Try at all.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.call);
    const std::string message = c.message;
    // Window a has no Inner and raises a NilObjectException from its Paint, which must wait until
    // WindowServer.Run is done. Meanwhile b paints, causes the event of the row and has to catch
    // exactly that exception, not the one that is waiting.
    Outcome nested = run(kClasses + "Dim a As New Pad\nDim b As New Pad\nb.Inner = \"" + c.call +
                             "\"\na.Show\nb.Show\n"
                             "Try\n  WindowServer.Run 0\nCatch e As NilObjectException\n"
                             "  Print \"caught from the run\"\nEnd Try\n",
                         {}, Plugins::standard);
    EXPECT_EQ(nested.err, "");
    // First the message caught inside b's Paint, then the class caught around the run. Had the two
    // been mixed up, the inner Catch, which takes only OutOfBoundsException, would have let the
    // other one through.
    EXPECT_EQ(nested.out, "caught: " + message + "\ncaught from the run\n");
    EXPECT_EQ(nested.status, 0);
    EXPECT_EQ(nested.live_objects, 0);
    // The window is made but not shown, so it does not paint and the event of the row is the only
    // one that can raise. Cause is called without a Try, and the exception goes all the way to the
    // end of the program.
    Outcome uncaught =
        run(kClasses + "Dim p As New Pad\nCause \"" + c.call + "\", p\nPrint \"not reached\"\n", {},
            Plugins::standard);
    EXPECT_EQ(uncaught.out, "");
    EXPECT_EQ(uncaught.status, 1);
    // Four frames: Fail, where the Raise stands; the event that called it; Cause, at the line of
    // the call that made the event happen; and the main program at 54, two lines after the 52 of
    // the classes. Neither the window server nor the plug-in appears between the event and Cause.
    EXPECT_EQ(uncaught.err, "test.rbs:4: OutOfBoundsException: " + message +
                                "\n  in Fail(what As String) at test.rbs:4\n  in " + c.event +
                                "\n  in Cause(what As String, w As window) at test.rbs:" + c.line +
                                "\n  in the main program at test.rbs:54\n");
  }
}

// A window's resize sizes an attached overlay at each step, raising its WindowBoundsChanged
// through the plug-in's handler each time: the first exception is the one the call throws.
TEST(WindowServerInput, OfTheExceptionsAPluginsEventsRaiseInOneCallTheFirstArrives) {
  // Resizing the window passes through intermediate sizes, and the attached overlay follows each
  // of them, so its event raises several times during one host call. Each exception carries the
  // number of the change in its message, which makes it possible to see which one arrived.
  Outcome o =
      run("Class Spot Inherits OverlayWindowQVR\n  Dim Count As Integer\n"
          "  Event WindowBoundsChanged()\n    Count = Count + 1\n"
          "    Dim e As New OutOfBoundsException\n    e.Message = \"change \" + Str(Count)\n"
          "    Raise e\n  End Event\nEnd Class\n"
          "Dim w As New Window\nDim s As New Spot\nCall s.Create(0, 0, 50, 50)\n"
          "s.AttachToWindow(w, True)\ns.InstallEventHandler\nw.Show\n"
          "Try\n  WindowServer.ResizeWindow w, 200, 200\nCatch e As OutOfBoundsException\n"
          "  Print e.Message\n  If s.Count > 1 Then Print \"raised again after it\"\nEnd Try\n",
          {}, Plugins::standard);
  EXPECT_EQ(o.err, "");
  // `change 1` is the first of them. The second line is printed only when Count went beyond 1, so
  // it proves that there were later exceptions and that they were dropped, not that the resizing
  // stopped at the first.
  EXPECT_EQ(o.out, "change 1\nraised again after it\n");
  EXPECT_EQ(o.status, 0);
  // The exceptions that were not delivered are objects too and must have been released along with
  // the one that was.
  EXPECT_EQ(o.live_objects, 0);
}

}  // namespace

// ---- closing windows and quitting ----

namespace {

// Windows that print their events, each doing what its properties say: CancelClose answers
// Keep; Self.Close in CancelClose, a click on the close button (of the front window at the
// default place) in it, Me.Close in Close, the Partner closed in Close, an exception raised in
// the event Fail names, Quit in the event QuitIn names.
const char kNotedWindows[] =
    "Class Doc Inherits Window\n"
    "  Dim Name As String\n  Dim Keep, CloseInCancel, ClickInCancel, Again As Boolean\n"
    "  Dim Partner As Doc\n  Dim Fail, QuitIn As String\n"
    "  Event CancelClose(appQuitting As Boolean) As Boolean\n"
    "    Print Name + \".CancelClose(\" + Str(appQuitting) + \")\"\n"
    "    If CloseInCancel Then Self.Close\n"
    "    If ClickInCancel Then ClickClose\n"
    "    If Fail = \"CancelClose\" Then Raise New NilObjectException\n"
    "    If QuitIn = \"CancelClose\" Then Quit\n"
    "    Return Keep\n"
    "  End Event\n"
    "  Event Close()\n"
    "    Print Name + \".Close, open: \" + Str(Handle <> 0)\n"
    "    If Again Then Me.Close\n"
    "    If Not (Partner Is Nil) Then Partner.Close\n"
    "    If Fail = \"Close\" Then Raise New NilObjectException\n"
    "    If QuitIn = \"Close\" Then Quit 7\n"
    "  End Event\n"
    "End Class\n"
    "Function Open(name As String) As Doc\n"
    "  Dim d As New Doc\n  d.Name = name\n  d.Show\n  Return d\n"
    "End Function\n"
    "Sub ClickClose()\n"
    "  WindowServer.MouseMove 74, 69\n  WindowServer.MouseDown\n  WindowServer.MouseUp\n"
    "End Sub\n"
    "Function Opened(ParamArray docs() As Doc) As String\n"
    "  Dim s As String = \"open:\"\n"
    "  For Each d As Doc In docs\n    s = s + \" \" + Str(d.Handle <> 0)\n  Next\n"
    "  Return s\n"
    "End Function\n";

// A row for programs about windows, which may end in any way: normally, by Quit with a number, or
// by an exception. Unlike Case it therefore carries the status, and it leaves out the classes,
// which are the same for all rows of a table.
struct Ending {
  // Follows the rule for Case::name and has to be unique within kClosing, kQuitting or kStates,
  // each of which is instantiated under its own prefix.
  const char* name;
  // Only the statements that follow the shared classes. Positions in an error text count from the
  // start of the classes: kNotedWindows has 39 lines, so a Raise on the second line of a row is
  // reported as test.rbs:41.
  const char* program;  // after the windows' classes (kNotedWindows, ...)
  // The number from Quit where the program quits. In
  // quit_in_a_close_while_quitting_ends_the_run_with_its_status two of them compete, 3 from the
  // program and 7 from the event, and the later one counts.
  int status;
  // Also holds what the events print after the last statement, since a program that ends with
  // windows open still asks and closes them.
  const char* out;
  // A prefix suffices where the trace is not the point of the row, while the empty string is the
  // strict case and allows no error output whatsoever.
  const char* err;  // how the error output begins; "" for none at all
};

// Runs the program after `classes` and checks how it ended.
void ExpectEnding(const char* classes, const Ending& c) {
  // The classes are joined in front of the row's program, with nothing in between, so they have to
  // end in a newline. The probe plug-in is loaded by default and not used by these programs.
  Outcome o = run(std::string(classes) + c.program);
  EXPECT_EQ(o.out, c.out);
  EXPECT_EQ(o.status, c.status);
  // Tests the first character, which is the terminating zero for an empty string. The distinction
  // is needed because every text begins with the empty string: the prefix test alone would accept
  // any error output.
  if (*c.err)
    EXPECT_EQ(o.err.rfind(c.err, 0), 0u) << o.err;
  else
    EXPECT_EQ(o.err, "");
  // Asked here for all endings, the ones through Quit and through exceptions included, with
  // windows that refer to each other as partners or are closed by their own events.
  EXPECT_EQ(o.live_objects, 0) << "objects were left alive";
}

// Shared by the rows about closing and those about quitting, as both need windows that print their
// CancelClose and Close. It has no state; the classes are added by the test body.
class WindowEndings : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowEndings, CloseAndQuitAsTheyShould) {
  // Everything is compared in ExpectEnding; the body only supplies the classes with the events
  // CancelClose and Close. A gtest failure names the row through the test's name, so no trace is
  // added.
  ExpectEnding(kNotedWindows, GetParam());
}

// A window is closed once: closing it again while its Close runs, or from its CancelClose,
// does nothing more, and one being asked is not asked again.
const Ending kClosing[] = {
    {"close_in_its_own_close",
     "Dim a As Doc = Open(\"a\")\na.Again = True\na.Close\nPrint Opened(a)\n", 0,
     "a.Close, open: True\nopen: False\n", ""},
    {"close_in_the_close_that_the_close_button_raised",
     "Dim a As Doc = Open(\"a\")\na.Again = True\nClickClose\nPrint Opened(a)\n", 0,
     "a.CancelClose(False)\na.Close, open: True\nopen: False\n", ""},
    {"close_in_cancel_close",
     "Dim a As Doc = Open(\"a\")\na.CloseInCancel = True\nClickClose\nPrint Opened(a)\n", 0,
     "a.CancelClose(False)\na.Close, open: True\nopen: False\n", ""},
    {"the_close_button_clicked_while_cancel_close_runs",
     "Dim a As Doc = Open(\"a\")\na.ClickInCancel = True\nClickClose\nPrint Opened(a)\n", 0,
     "a.CancelClose(False)\na.Close, open: True\nopen: False\n", ""},
    {"closed_twice_from_outside", "Dim a As Doc = Open(\"a\")\na.Close\na.Close\nPrint Opened(a)\n",
     0, "a.Close, open: True\nopen: False\n", ""},
    {"two_windows_closing_each_other",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\na.Partner = b\nb.Partner = a\n"
     "a.Close\nPrint Opened(a, b)\na.Partner = Nil\n",
     0, "a.Close, open: True\nb.Close, open: True\nopen: False False\n", ""},
    {"a_close_that_raises_closes_all_the_same",
     "Dim a As Doc = Open(\"a\")\na.Fail = \"Close\"\nTry\n  a.Close\n"
     "Catch e As NilObjectException\n  Print \"caught, \" + Opened(a)\nEnd Try\n",
     0, "a.Close, open: True\ncaught, open: False\n", ""},
};

// In two_windows_closing_each_other a.Close prints and closes its partner b, whose Close event
// calls a.Close again. At that moment a is already being closed, so the call does nothing and the
// chain ends: one line for each window, then both handles are 0.
INSTANTIATE_TEST_SUITE_P(Closing, WindowEndings, ::testing::ValuesIn(kClosing),
                         [](const auto& info) { return std::string(info.param.name); });

// Quitting asks every open window CancelClose(True), front to back (the newest in front,
// hidden ones too), before any closes; one answering True cancels the quit and the windows
// behind it are not asked. The run's end with windows open asks them the same way.
const Ending kQuitting[] = {
    {"quit_asks_each_window_then_closes_each",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nDim c As Doc = Open(\"c\")\n"
     "c.Hide\nTry\n  Quit 3\nFinally\n  Print \"Finally, \" + Opened(a, b, c)\nEnd Try\n"
     "Print \"not reached\"\n",
     3,
     "c.CancelClose(True)\nb.CancelClose(True)\na.CancelClose(True)\nc.Close, open: True\n"
     "b.Close, open: True\na.Close, open: True\nFinally, open: False False False\n",
     ""},
    {"a_window_answering_true_cancels_the_quit",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nDim c As Doc = Open(\"c\")\n"
     "b.Keep = True\nQuit\nPrint \"Quit returned, \" + Opened(a, b, c)\nb.Keep = False\n",
     0,
     "c.CancelClose(True)\nb.CancelClose(True)\nQuit returned, open: True True True\n"
     "c.CancelClose(True)\nb.CancelClose(True)\na.CancelClose(True)\nc.Close, open: True\n"
     "b.Close, open: True\na.Close, open: True\n",
     ""},
    {"the_run_ends_with_windows_open",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nPrint \"the last line\"\n", 0,
     "the last line\nb.CancelClose(True)\na.CancelClose(True)\nb.Close, open: True\n"
     "a.Close, open: True\n",
     ""},
    {"a_true_answer_at_the_runs_end_keeps_close_from_the_windows",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nb.Keep = True\n"
     "Print \"the last line\"\n",
     0, "the last line\nb.CancelClose(True)\n", ""},
    {"a_run_that_fails_asks_nothing",
     "Dim a As Doc = Open(\"a\")\nRaise New OutOfBoundsException\n", 1, "",
     "test.rbs:41: OutOfBoundsException"},
    {"quit_in_the_cancel_close_of_the_close_button",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nb.QuitIn = \"CancelClose\"\n"
     "ClickClose\nPrint \"not reached\"\n",
     0, "b.CancelClose(False)\na.CancelClose(True)\nb.Close, open: True\na.Close, open: True\n",
     ""},
    {"what_cancel_close_raises_reaches_quit_and_stops_it",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nDim c As Doc = Open(\"c\")\n"
     "b.Fail = \"CancelClose\"\nTry\n  Quit\nCatch e As NilObjectException\n"
     "  Print \"caught, \" + Opened(a, b, c)\nEnd Try\nc.Close\nb.Close\na.Close\n",
     0,
     "c.CancelClose(True)\nb.CancelClose(True)\ncaught, open: True True True\n"
     "c.Close, open: True\nb.Close, open: True\na.Close, open: True\n",
     ""},
    {"what_close_raises_reaches_quit_after_the_window_closed",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\nb.Fail = \"Close\"\nTry\n"
     "  Quit 3\nCatch e As NilObjectException\n  Print \"caught, \" + Opened(a, b)\nEnd Try\n"
     "a.Close\n",
     0,
     "b.CancelClose(True)\na.CancelClose(True)\nb.Close, open: True\ncaught, open: True False\n"
     "a.Close, open: True\n",
     ""},
    {"quit_in_a_close_asks_the_others_and_closes_them",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\na.QuitIn = \"Close\"\na.Close\n"
     "Print \"not reached\"\n",
     7, "a.Close, open: True\nb.CancelClose(True)\nb.Close, open: True\n", ""},
    {"quit_in_a_close_while_quitting_ends_the_run_with_its_status",
     "Dim a As Doc = Open(\"a\")\nDim b As Doc = Open(\"b\")\na.QuitIn = \"Close\"\nQuit 3\n", 7,
     "b.CancelClose(True)\na.CancelClose(True)\nb.Close, open: True\na.Close, open: True\n", ""},
};

// In a_window_answering_true_cancels_the_quit c agrees, b answers True, and a is never asked; Quit
// then returns like any other call. The row sets Keep back to False afterwards, so the end of the
// run asks all three again and closes them, which is where its last six lines come from.
INSTANTIATE_TEST_SUITE_P(Quitting, WindowEndings, ::testing::ValuesIn(kQuitting),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// ---- minimising, restoring and zooming windows ----

namespace {

// A window at the default place that prints its events, Minimize and Restore with where its
// content is; each raises or closes the window when Fail or CloseIn names it. Click presses
// and releases at a point: the minimise button of the window at the default place is at
// (95, 69), its zoom button at (116, 69); zoomed, its minimise button is at (36, 33).
const char kStatedWindow[] =
    "Class Doc Inherits Window\n"
    "  Dim Fail, CloseIn As String\n"
    "  Event Minimize()\n"
    "    Print \"Minimize, \" + Where(Self)\n"
    "    If Fail = \"Minimize\" Then Raise New NilObjectException\n"
    "    If CloseIn = \"Minimize\" Then Self.Close\n"
    "  End Event\n"
    "  Event Restore()\n"
    "    Print \"Restore, \" + Where(Self)\n"
    "    If Fail = \"Restore\" Then Raise New NilObjectException\n"
    "    If CloseIn = \"Restore\" Then Self.Close\n"
    "  End Event\n"
    "  Event Moved()\n    Print \"Moved\"\n  End Event\n"
    "  Event Resized()\n    Print \"Resized\"\n  End Event\n"
    "End Class\n"
    "Function Where(d As Doc) As String\n"
    "  Return Str(d.Left) + \" \" + Str(d.Top) + \" \" + Str(d.Width) + \" \" + Str(d.Height)\n"
    "End Function\n"
    "Sub Click(x As Integer, y As Integer)\n"
    "  WindowServer.MouseMove x, y\n  WindowServer.MouseDown\n  WindowServer.MouseUp\n"
    "End Sub\n"
    "Dim d As New Doc\nd.Show\n";

// A fixture of its own because these rows use other classes, kStatedWindow, whose windows print
// Minimize, Restore, Moved and Resized. The row type and the checks are the same as for
// WindowEndings.
class WindowStates : public ::testing::TestWithParam<Ending> {};

TEST_P(WindowStates, MinimizeRestoreAndMaximizeAsTheyShould) {
  // The shared text also makes and shows the window d at its end, so each row starts with an open
  // window at the default place and goes straight to what it does with it.
  ExpectEnding(kStatedWindow, GetParam());
}

// Minimize and Restore print left, top, width and height of the contents, so `60 80 600 400` is
// the window at its default place and `1 44 1438 855` the zoomed one. Clicks are given in screen
// coordinates and depend on the state: a zoomed window has its minimise button elsewhere, which is
// why one row clicks at (36, 33). The row with an uncaught exception counts 29 lines of shared
// text before its own.
const Ending kStates[] = {
    // Whoever puts the window into the Dock or takes it out: the minimise button, the window
    // server's calls, the window's methods. Each change raises its event once; the window
    // keeps its place and size, and stays Visible, while it is in the Dock.
    {"the_minimise_button_and_the_window_servers_calls",
     "Click 95, 69\nPrint Str(d.Visible)\nWindowServer.CollapseWindow d, False\n"
     "WindowServer.CollapseWindow d\nWindowServer.CollapseWindow d\n"
     "WindowServer.CollapseWindow d, False\nWindowServer.CollapseWindow d, False\n",
     0,
     "Minimize, 60 80 600 400\nTrue\nRestore, 60 80 600 400\nMinimize, 60 80 600 400\n"
     "Restore, 60 80 600 400\n",
     ""},
    {"the_methods_minimize_and_restore",
     "d.Minimize\nd.Minimize\nd.Restore\nd.Restore\nClick 95, 69\nd.Restore\nPrint \"done\"\n", 0,
     "Minimize, 60 80 600 400\nRestore, 60 80 600 400\nMinimize, 60 80 600 400\n"
     "Restore, 60 80 600 400\ndone\n",
     ""},
    // Maximize zooms as the zoom button does, once; Restore zooms back.
    {"maximize_zooms_out_and_restore_zooms_back",
     "d.Maximize\nPrint Where(d)\nd.Maximize\nPrint Where(d)\nd.Restore\nPrint Where(d)\n"
     "d.Restore\nPrint Where(d)\n",
     0,
     "Moved\nResized\n1 44 1438 855\n1 44 1438 855\nMoved\nResized\n60 80 600 400\n60 80 600 400\n",
     ""},
    {"restore_zooms_back_what_the_zoom_button_zoomed",
     "Click 116, 69\nd.Restore\nPrint Where(d)\nClick 116, 69\nd.Maximize\nPrint Where(d)\n", 0,
     "Moved\nResized\nMoved\nResized\n60 80 600 400\nMoved\nResized\n1 44 1438 855\n", ""},
    // From the Dock, Maximize brings the window back and zooms it; Restore only brings it back,
    // zoomed when it went zoomed.
    {"maximize_from_the_dock", "d.Minimize\nd.Maximize\nPrint Where(d)\n", 0,
     "Minimize, 60 80 600 400\nRestore, 60 80 600 400\nMoved\nResized\n1 44 1438 855\n", ""},
    {"restore_from_the_dock_leaves_a_zoomed_window_zoomed",
     "d.Maximize\nClick 36, 33\nd.Restore\nd.Restore\nPrint Where(d)\n", 0,
     "Moved\nResized\nMinimize, 1 44 1438 855\nRestore, 1 44 1438 855\nMoved\nResized\n"
     "60 80 600 400\n",
     ""},
    {"a_closed_window_does_nothing",
     "d.Close\nd.Minimize\nd.Restore\nd.Maximize\nPrint Str(d.Handle)\n", 0, "0\n", ""},
    // What the events raise reaches the call that made the window change.
    {"what_minimize_and_restore_raise_reaches_the_call",
     "d.Fail = \"Minimize\"\nTry\n  d.Minimize\n  Print \"not raised\"\n"
     "Catch e As NilObjectException\n  Print \"caught from the method\"\nEnd Try\n"
     "d.Fail = \"Restore\"\nTry\n  WindowServer.CollapseWindow d, False\n  Print \"not raised\"\n"
     "Catch e As NilObjectException\n  Print \"caught from the window server\"\nEnd Try\n"
     "d.Fail = \"Minimize\"\nTry\n  Click 95, 69\n  Print \"not raised\"\n"
     "Catch e As NilObjectException\n  Print \"caught from the click\"\nEnd Try\n"
     "d.Fail = \"Restore\"\nTry\n  d.Maximize\n  Print \"not raised\"\n"
     "Catch e As NilObjectException\n  Print \"caught, \" + Where(d)\nEnd Try\n",
     0,
     "Minimize, 60 80 600 400\ncaught from the method\nRestore, 60 80 600 400\n"
     "caught from the window server\nMinimize, 60 80 600 400\ncaught from the click\n"
     "Restore, 60 80 600 400\nMoved\nResized\ncaught, 1 44 1438 855\n",
     ""},
    {"what_restore_raises_uncaught_ends_the_run",
     "d.Fail = \"Restore\"\nd.Minimize\nd.Restore\nPrint \"not reached\"\n", 1,
     "Minimize, 60 80 600 400\nRestore, 60 80 600 400\n",
     "test.rbs:10: NilObjectException: \n  in Doc.Restore() at test.rbs:10\n"
     "  in the main program at test.rbs:32\n"},
    // A window closed in its own event is gone; what was to follow does not happen.
    {"closed_in_minimize_from_the_button",
     "d.CloseIn = \"Minimize\"\nClick 95, 69\nPrint Str(d.Handle)\n", 0,
     "Minimize, 60 80 600 400\n0\n", ""},
    {"closed_in_restore_while_it_maximizes",
     "d.CloseIn = \"Restore\"\nd.Minimize\nd.Maximize\nPrint Str(d.Handle)\n", 0,
     "Minimize, 60 80 600 400\nRestore, 60 80 600 400\n0\n", ""},
};

// Each row is a test of its own on a fresh runtime, so a window left in the Dock or zoomed by one
// row is not there when the next one starts.
INSTANTIATE_TEST_SUITE_P(States, WindowStates, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// m.Size = n: smaller in place, larger with zero bytes after the old ones; not larger once a
// plug-in has the block's address (a bitmap context draws into it).
TEST(Library, MemoryBlockSizeMayBeAssigned) {
  // A block of 4 bytes holding 7 grows to 8, where the old Long is kept and the new one reads 0.
  // Cut to 2 bytes, it can no longer give a Long at offset 0, as that needs four. A negative size
  // is refused with the same exception class, and neither case ends the program.
  Outcome o =
      run("Dim m As New MemoryBlock(4)\nm.Long(0) = 7\nm.Size = 8\n"
          "Print Str(m.Size) + \" \" + Str(m.Long(0)) + \" \" + Str(m.Long(4))\nm.Size = 2\n"
          "Print Str(m.Size)\nTry\n  Print Str(m.Long(0))\nCatch e As OutOfBoundsException\n"
          "  Print \"outside\"\nEnd Try\nTry\n  m.Size = -1\nCatch e As OutOfBoundsException\n"
          "  Print \"negative\"\nEnd Try\n");
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.out, "8 7 0\n2\noutside\nnegative\n");

  // Without a runtime of the test's own, the run loads the standard plug-ins.
  FILE* out = std::tmpfile();
  // Kept in variables of the test, as this half does not go through run() and has to hand both
  // streams to read_all itself.
  FILE* err = std::tmpfile();
  qvr::lang::RunOptions options;
  options.out = out;
  options.err = err;
  // No Runtime object exists at this point: the one inside run() above was destroyed when it
  // returned. The program needs CGBitmapContextCreateQVR, which the run therefore has to provide
  // from the plug-ins it loads on its own.
  int status = qvr::lang::run_source(
      "test.rbs",
      "Dim m As New MemoryBlock(64)\n"
      "Dim ctx As CGBitmapContextQVR = CGBitmapContextCreateQVR(m, 4, 4, 8, 16, "
      "CGColorSpaceCreateDeviceRGBQVR, 2)\n"
      "Try\n  m.Size = 128\nCatch e As UnsupportedOperationException\n  Print e.Message\nEnd Try\n"
      "m.Size = 64\nPrint Str(m.Size)\n",
      options);
  // Growing the block is refused with an exception that the program catches, so the run itself
  // ends well.
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_all(err), "");
  // The bitmap context holds the address of the block's 64 bytes, and a larger block might have to
  // move. Setting Size to 64, the size it already has, needs no growth and is accepted, after
  // which Size still reads 64: the refused assignment changed nothing.
  EXPECT_EQ(read_all(out),
            "the MemoryBlock cannot grow: a plug-in has its address and may be drawing into it\n"
            "64\n");
}
