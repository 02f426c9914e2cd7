#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Dim w As New Worker
		  w.Run
		  // No loop of the main program: DoEvents alone lets the thread take its turns.
		  App.DoEvents
		  App.DoEvents
		  stdout.WriteLine "worker started: " + Str(w.Steps > 0) + ", not done: " + Str(Not w.Finished)
		  Dim calls As Integer
		  Do Until w.State = Thread.NotRunning
		    App.DoEvents
		    calls = calls + 1
		  Loop
		  stdout.WriteLine "worker done: " + Str(w.Finished) + " after " + Str(w.Steps) + " steps"
		  Return 0
		End Function
	#tag EndEvent


End Class
#tag EndClass
