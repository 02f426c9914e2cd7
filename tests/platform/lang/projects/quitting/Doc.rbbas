#tag Class
Protected Class Doc
Inherits Window
	#tag Event
		Function CancelClose(appQuitting As Boolean) As Boolean
		  Print Name + ".CancelClose(" + Str(appQuitting) + ")"
		  Return Name = "Front" And App.Tries = 2
		End Function
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print Name + ".Close"
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Name As String
	#tag EndProperty


End Class
#tag EndClass
