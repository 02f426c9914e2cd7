#tag Class
Protected Class Closer
Inherits Thread
	#tag Event
		Sub Run()
		  // Gives way at each boundary once its turns are used; closes the window when done.
		  While Steps < 500
		    Steps = Steps + 1
		  Wend
		  App.Shown.Close
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Steps As Integer
	#tag EndProperty


End Class
#tag EndClass
