#tag Module
Protected Module Words
	#tag Method, Flags = &h0
		Function Greeting(who As String) As String
		  #If TargetConsole Then
		    Return "a console project from a " + who
		  #Else
		    Return "not a console project"
		  #EndIf
		End Function
	#tag EndMethod


End Module
#tag EndModule
