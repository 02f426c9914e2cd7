# Projects as the IDE saves them, run with `qvr run`: each case gives the path (a .rbvcp, a
# folder of items or one item) with its arguments, the status, exactly what it prints, and a
# pattern for its error output. Every case runs; the failures are listed together.
set(failures "")
function(expect_project expected_status expected_out expected_err path)
  # A project whose event loop never ends fails after a minute instead of hanging the tests.
  execute_process(COMMAND ${QVR} run ${PROJECTS}/${path} ${ARGN} WORKING_DIRECTORY ${PROJECTS}
                  TIMEOUT 60 RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL expected_status OR NOT out STREQUAL expected_out OR
     NOT err MATCHES "${expected_err}")
    string(CONCAT failures "${failures}\n\nqvr run ${path} ${ARGN}: status ${status} (expected "
           "${expected_status}), printed [${out}] (expected [${expected_out}]), errors [${err}] "
           "(expected to match [${expected_err}])")
    set(failures "${failures}" PARENT_SCOPE)
  endif()
endfunction()

set(p ${PROJECTS})

# A console project: App.Run gets the project and the arguments; modules with their methods,
# properties, constants and enumerations, classes in a folder of the project, an interface and
# one that takes it in, a computed property, an event a class defines, a delegate, Shared properties, a Timer run by
# App.DoEvents, Introspection, #If on the target and on the version of the IDE that saved the
# project; it ends printing Passed.
expect_project(0 "arguments: 2\n  one\n  two words\nsaved by REALbasic 2011 Release 4\nbuilt as a console application\nPassed\n"
               "^$" console/Console.rbvcp one "two words")
# A console project with a Thread: App.DoEvents alone lets it take its turns, until it ends;
# what a thread lets out goes to App.UnhandledException.
expect_project(0 "worker started: True, not done: True\nworker done: True after 1000 steps\ntaken: from a thread\nRun goes on\n" "^$"
               threads/Threads.rbvcp)
# A desktop project whose thread closes its window: the event loop gives the thread its turns.
expect_project(0 "App.Open\nApp.Close after 500 steps\n" "^$"
               desktop_threads/DesktopThreads.rbvcp)
# A folder of items and a single item work without a project file; App.Run's result is the
# exit status.
expect_project(2 "a console project from a folder\n" "^$" folder a b)
# A folder with its project file at the top runs as that project.
expect_project(0 "arguments: 0\nsaved by REALbasic 2011 Release 4\nbuilt as a console application\nPassed\n"
               "^$" console)
expect_project(0 "one item, lines ending in CR LF\nsay \"hi\", twice\n" "^$" single/Hello.rbbas)
expect_project(5 "a byte order mark, then lines ending in CR\n" "^$" single/Classic.rbbas)

# A desktop project: App.Open, then the default window opens with its saved size, place and
# title and runs its Open and Paint events; the window server's clock runs until a Timer closes
# it through its global; then App.Close and the end.
# Its control and the menu handler are named once each; Quit in App.Open, before any window
# opened, ends it with its status after App.Close.
set(desktop_warnings
    "^${p}/desktop/App.rbbas:29:2: warning: menu handler FileQuit of App is not run: there are no menus here\n"
    "${p}/desktop/MainWindow.rbfrm:29:4: warning: control OKButton \\(PushButton\\) of MainWindow does not exist here: the window opens without it and its events\n$")
string(CONCAT desktop_warnings ${desktop_warnings})
expect_project(0 "App.Open\nbuilt as a desktop application\nMainWindow.Open: Main \"window\" 320x200 at 100,120\nMainWindow.Paint 1\nCloser.Action, MainWindow visible: True\nMainWindow.Close, visible: True\nApp.Close\n"
               "${desktop_warnings}" desktop/Desktop.rbvcp)
expect_project(4 "App.Open\nbuilt as a desktop application\nApp.Close\n" "${desktop_warnings}"
               desktop/Desktop.rbvcp quit)
# Quit in a desktop project asks App.CancelClose, then each window CancelClose(True) front to
# back (the hidden one behind too); a True answer cancels the quit and Quit returns, the event
# loop going on. Once none cancels, each window gets Close, then App.Close, and the run ends
# with the status Quit gave.
expect_project(5 "App.Open\nQuit 1\nApp.CancelClose\nthe quit was cancelled\nQuit 2\nApp.CancelClose\nFront.CancelClose(True)\nthe quit was cancelled\nQuit 3\nApp.CancelClose\nFront.CancelClose(True)\nBack.CancelClose(True)\nFront.Close\nBack.Close\nApp.Close\n"
               "^$" quitting/Quitting.rbvcp)
# Quit in App.CancelClose asks the windows alone, and its quit goes ahead.
expect_project(6 "App.Open\nQuit 1\nApp.CancelClose\nFront.CancelClose(True)\nBack.CancelClose(True)\nFront.Close\nBack.Close\nApp.Close\n"
               "^$" quitting/Quitting.rbvcp nested)
# An exception App.UnhandledException takes leaves a desktop project running.
expect_project(0 "App.Open\nbuilt as a desktop application\ntaken: UnsupportedOperationException\nMainWindow.Open: Main \"window\" 320x200 at 100,120\nMainWindow.Paint 1\nCloser.Action, MainWindow visible: True\nMainWindow.Close, visible: True\nApp.Close\n"
               "${desktop_warnings}" desktop/Desktop.rbvcp fail)

# Each window of a desktop project is also its class's implicit instance: naming the class as
# an object makes and opens it on first use (the default window is one), its own Open event
# names it already, New makes other instances, and once it has closed the next naming makes
# another. A Shared member or constant named through the class makes none. The default window
# is made as New makes it, its properties given their initial values.
expect_project(0 "before: 0 opened, 7\nPalette.Open: True\nApp.Open: Tools, 1 opened\nPalette.Open: False\nNew Palette: Palette, the same: False, True\nMainWindow.Open: True, made as New makes it\nPalette.Open: True\nafter closing: Palette, 3 opened\nApp.Close\n"
               "^$" implicit/Implicit.rbvcp)
# A window saved with ImplicitInstance False has none: its members are named on instances.
set(o ${p}/implicit_off)
string(CONCAT implicit_off
  "^${o}/App.rbbas:6:12: 'Title' is a member of each Dialog: name it on an instance \\(New "
  "Dialog makes one\\)\n"
  "${o}/App.rbbas:7:18: 'Title' is a member of each Dialog: name it on an instance \\(New "
  "Dialog makes one\\)\n"
  "${o}/App.rbbas:8:23: class 'Dialog' is not a value \\(New Dialog makes an instance\\)\n$")
expect_project(2 "" "${implicit_off}" implicit_off)

# An exception no Catch takes names the item and line it was raised at, and each call it left.
expect_project(1 "reading\n"
               "^${p}/exception/Reader.rbbas:6: OutOfBoundsException: offset 4 and 4 bytes lie outside the MemoryBlock of 2 bytes\n  in Reader.Bytes\\(count As Integer\\) As Integer at ${p}/exception/Reader.rbbas:6\n  in App.Run\\(args As String\\(\\)\\) As Integer at ${p}/exception/App.rbbas:7\n$"
               exception/Exception.rbvcp)
# App.UnhandledException may take it: then nothing is reported, and Run gave no result.
expect_project(1 "reading\ntaken: offset 4 and 4 bytes lie outside the MemoryBlock of 2 bytes\n"
               "^$" exception/Exception.rbvcp take)

# Every item that cannot be read is reported, each at its own FILE:LINE:COLUMN, and nothing runs.
set(b ${p}/broken)
string(CONCAT broken
  "^${b}/Broken.rbvcp:6:7: Missing.rbbas cannot be read\n"
  "${b}/App.rbbas:6:27: expected an expression, found end of line\n"
  "${b}/App.rbbas:10:7: Declare Sub NSBeep Lib \"AppKit\" is not supported: no native library is called here\n"
  "${b}/Unclosed.rbbas:3:2: #tag Method at 3:2 has no #tag EndMethod\n"
  "${b}/Mismatch.rbbas:8:17: Flags = &hZZ is not a number\n"
  "${b}/Mismatch.rbbas:12:2: #tag EndNote closes no #tag Note\n"
  "${b}/Mismatch.rbbas:14:2: #tag Method holds one method\n"
  "${b}/Mismatch.rbbas:24:16: expected an expression, found end of line\n"
  "${b}/Mismatch.rbbas:31:3: expected Event, found 'Sub'\n"
  "${b}/Settings.rbbas:3:31: a constant's Type is String, Number, Boolean or Color, not Date\n"
  "${b}/Settings.rbbas:6:65: expected an expression, found end of line\n"
  "${b}/Settings.rbbas:9:2: #tag Frobnicate is not a member this program can read\n"
  "${b}/Settings.rbbas:13:2: #tag Enum has no Name\n$")
expect_project(2 "" "${broken}" broken/Broken.rbvcp)

# A desktop project's App inherits Application, its DefaultWindow is one of its windows, and a
# .rbfrm holds a window.
set(d ${p}/broken_desktop)
string(CONCAT broken_desktop
  "^${d}/Broken.rbvcp:1:1: the project has no App: a class that inherits Application\n"
  "${d}/Broken.rbvcp:4:15: DefaultWindow Nope is not a window of the project\n"
  "${d}/App.rbbas:3:10: the App of a desktop project inherits Application\n"
  "${d}/Panel.rbfrm:2:1: a ContainerControl is not a window this program can open\n$")
expect_project(2 "" "${broken_desktop}" broken_desktop/Broken.rbvcp)

# A member's Flags (&h1 protected, &h21 private) and a constant's Scope say who may name it,
# in a module and in a class (its enumerations and delegate types too), whose own method
# reaches them all.
set(a ${p}/access)
string(CONCAT access
  "^${a}/App.rbbas:6:15: 'Hidden' is Protected in module Vault: write Vault.Hidden\n"
  "${a}/App.rbbas:7:21: 'Secret' is Private to module Vault\n"
  "${a}/App.rbbas:8:17: 'kCode' is Private to module Vault\n"
  "${a}/App.rbbas:10:17: 'mTotal' is Private to class Ledger\n"
  "${a}/App.rbbas:10:28: 'Audit' is Protected in class Ledger: only Ledger and its subclasses "
  "reach it\n"
  "${a}/App.rbbas:10:38: 'Level' is Private to class Ledger\n"
  "${a}/App.rbbas:10:53: 'kLimit' is Private to class Ledger\n"
  "${a}/App.rbbas:11:14: 'Grade' is Private to class Ledger\n"
  "${a}/App.rbbas:11:36: 'Grade' is Private to class Ledger\n"
  "${a}/App.rbbas:12:14: 'Reporter' is Protected in class Ledger: only Ledger and its "
  "subclasses reach it\n$")
expect_project(2 "" "${access}" access)

# Classes and an interface listed with a module as their container are the module's: the
# project's code names a Public one alone or with the module's name, a Protected one with it;
# the module's own code and its classes name them all, a Private one too. Outside the module,
# the Protected ones named alone and the Private one are refused.
expect_project(0 "circle 2. circle 2.\nsquare 6. True True\ncircle 1.\n" "^$"
               modules/Modules.rbvcp)
set(m ${p}/modules)
string(CONCAT modules_refused
  "^${m}/Outsider.rbbas:6:14: 'Square' is Protected in module Geometry: write Geometry.Square\n"
  "${m}/Outsider.rbbas:7:14: 'Helper' is Private to module Geometry\n"
  "${m}/Outsider.rbbas:8:11: 'Helper' is Private to module Geometry\n"
  "${m}/Outsider.rbbas:9:14: 'Named' is Protected in module Geometry: write Geometry.Named\n$")
expect_project(2 "" "${modules_refused}" modules/Refused.rbvcp)

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
