#tag Class
Protected Class App
Inherits Application
	#tag Event
		Sub Open()
		  // Nothing of host code loops here: only the event loop gives the thread its turns.
		  Shown = New Window
		  Worker = New Closer
		  Worker.Run
		  Print "App.Open"
		End Sub
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print "App.Close after " + Str(Worker.Steps) + " steps"
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Shown As Window
	#tag EndProperty

	#tag Property, Flags = &h0
		Worker As Closer
	#tag EndProperty


End Class
#tag EndClass
