#tag Class
Protected Class App
Inherits Application
	#tag Event
		Sub Open()
		  Print "App.Open"
		  #If TargetDesktop And TargetHasGUI And Not TargetConsole Then
		    Print "built as a desktop application"
		  #EndIf
		  If UBound(Args) >= 0 And Args(0) = "quit" Then Quit 4
		  If UBound(Args) >= 0 And Args(0) = "fail" Then Raise New UnsupportedOperationException
		End Sub
	#tag EndEvent

	#tag Event
		Function UnhandledException(error As RuntimeException) As Boolean
		  Print "taken: " + Introspection.GetType(error).Name
		  Return True
		End Function
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print "App.Close"
		End Sub
	#tag EndEvent


	#tag MenuHandler
		Function FileQuit() As Boolean Handles FileQuit.Action
		  Quit
		End Function
	#tag EndMenuHandler


	#tag ViewBehavior
	#tag EndViewBehavior
End Class
#tag EndClass
