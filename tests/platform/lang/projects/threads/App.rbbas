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
		  
		  // What a thread lets out goes to UnhandledException, which takes it: Run goes on.
		  Dim f As New Failing
		  f.Run
		  Do Until f.State = Thread.NotRunning
		    App.DoEvents
		  Loop
		  stdout.WriteLine "Run goes on"
		  Return 0
		End Function
	#tag EndEvent

	#tag Event
		Function UnhandledException(error As RuntimeException) As Boolean
		  stdout.WriteLine "taken: " + error.Message
		  Return True
		End Function
	#tag EndEvent


End Class
#tag EndClass
