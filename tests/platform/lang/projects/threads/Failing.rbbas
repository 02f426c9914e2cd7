#tag Class
Protected Class Failing
Inherits Thread
	#tag Event
		Sub Run()
		  Dim e As New UnsupportedOperationException
		  e.Message = "from a thread"
		  Raise e
		End Sub
	#tag EndEvent


End Class
#tag EndClass
