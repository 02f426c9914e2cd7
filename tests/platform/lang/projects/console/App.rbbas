#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  // The project's path comes first, then what followed it on the command line.
		  stdout.WriteLine "arguments: " + Str(UBound(args))
		  For i As Integer = 1 To UBound(args)
		    stdout.WriteLine "  " + args(i)
		  Next
		  
		  Check Tally.Twice(21) = 42, "a module's method with its module's name"
		  Check Twice(5) = 10, "a module's method without it"
		  Check Tally.Hidden = 7, "a protected module method (Flags = &h1) with its module's name"
		  Check Integer(Tally.Suit.Hearts) = 6, "a module's enumeration"
		  Dim f As Transform = AddressOf Tally.Twice
		  Check f.Invoke(8) = 16, "a module's delegate type, invoked"
		  Check kGreeting = "Hello, project", "a module's String constant"
		  Check kLimit = 12, "a module's Number constant"
		  Check kLoud, "a module's Boolean constant"
		  Check Count = 3, "a module's property with its default value"
		  Count = Count + 1
		  Check Count = 4, "a module's property assigned"
		  
		  Dim s As Shape = New Square(3)
		  Check s.Area = 9, "a subclass's override, through the base class"
		  Check s.Describe = "square of 9", "Super calls the base class's method"
		  Check Shape.Made = 1, "a Shared property counts the instances"
		  Dim sq As Square = Square(s)
		  sq.Side = 4
		  Check sq.Side = 4 And s.Area = 16, "a computed property's Get and Set"
		  Check s.Describe = "square of 16" And sq.LastMeasured = 16, "an event the base class defines, raised and implemented"
		  Dim n As Named = sq
		  Check n.Name = "square", "a method called through an interface"
		  Dim m As Measurable = sq
		  Check m.Area = 16 And m.Name = "square" And m IsA Named, "an interface that takes in another (Implements in its item)"
		  Check Introspection.GetType(s).Name = "Square", "Introspection names the class"
		  
		  Dim t As New Ticker
		  t.Period = 10
		  t.Mode = Timer.ModeMultiple
		  For i As Integer = 1 To 5
		    App.DoEvents 10
		  Next
		  Check t.Ticks >= 3, "a timer fires while App.DoEvents runs the clock"
		  Dim once As New Ticker
		  once.Period = 200
		  once.Mode = Timer.ModeSingle
		  While once.Mode <> Timer.ModeOff
		    App.DoEvents
		  Wend
		  Check once.Ticks = 1, "time passes in App.DoEvents without an argument, so a wait for a timer ends"
		  Check Greeting = "hi from App", "a method of App, through the App global"
		  Check App.Greeting = "hi from App", "App is the application object"
		  
		  #If RBVersion >= 2011.04 And RBVersion < 2011.05 Then
		    stdout.WriteLine "saved by REALbasic 2011 Release 4"
		  #EndIf
		  #If TargetConsole And Not TargetDesktop Then
		    stdout.WriteLine "built as a console application"
		  #Else
		    Declare Function GetTickCount Lib "kernel32" () As Integer
		  #EndIf
		  
		  If Failures > 0 Then
		    stderr.WriteLine Str(Failures) + " checks failed"
		    Return 3
		  End If
		  stdout.WriteLine "Passed"
		  Return 0
		End Function
	#tag EndEvent


	#tag Method, Flags = &h21
		Private Sub Check(ok As Boolean, what As String)
		  If Not ok Then
		    Failures = Failures + 1
		    stderr.WriteLine "failed: " + what
		  End If
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Greeting() As String
		  Return "hi from " + kName
		End Function
	#tag EndMethod


	#tag Note, Name = About
		The console project of the project loader's tests: each Check names what it shows.
		#tag is not special inside a note's text.
	#tag EndNote


	#tag Property, Flags = &h21
		Private Failures As Integer
	#tag EndProperty


	#tag Constant, Name = kName, Type = String, Dynamic = False, Default = \"App", Scope = Private
	#tag EndConstant


	#tag ViewBehavior
	#tag EndViewBehavior
End Class
#tag EndClass
