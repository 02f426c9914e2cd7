#tag Class
Protected Class App
Inherits Application
	#tag Event
		Sub Open()
		  Print "App.Open"
		  Back = New Doc
		  Back.Name = "Back"
		  Front = New Doc
		  Front.Name = "Front"
		  Front.Show
		  // Quits every tenth of a second until the quit goes ahead.
		  Quitting = New Quitter
		  Quitting.Period = 100
		  Quitting.Mode = Timer.ModeMultiple
		End Sub
	#tag EndEvent

	#tag Event
		Function CancelClose() As Boolean
		  Print "App.CancelClose"
		  // Quit here asks the windows alone, and the quit goes ahead.
		  If UBound(Args) >= 0 And Args(0) = "nested" Then Quit 6
		  Return Tries = 1
		End Function
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print "App.Close"
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Back As Doc
	#tag EndProperty

	#tag Property, Flags = &h0
		Front As Doc
	#tag EndProperty

	#tag Property, Flags = &h0
		Quitting As Quitter
	#tag EndProperty

	#tag Property, Flags = &h0
		Tries As Integer
	#tag EndProperty


End Class
#tag EndClass
