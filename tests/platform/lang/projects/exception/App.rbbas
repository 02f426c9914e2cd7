#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Print "reading"
		  Return Bytes(4)
		End Function
	#tag EndEvent

	#tag Event
		Function UnhandledException(error As RuntimeException) As Boolean
		  // Taken only when asked to, so that the report of an exception nobody takes shows too.
		  If UBound(Args) >= 0 And Args(0) = "take" Then
		    Print "taken: " + error.Message
		    Return True
		  End If
		End Function
	#tag EndEvent


End Class
#tag EndClass
