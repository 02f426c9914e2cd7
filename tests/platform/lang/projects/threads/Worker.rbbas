#tag Class
Protected Class Worker
Inherits Thread
	#tag Event
		Sub Run()
		  // Counts without ever giving way of its own accord: the loop's boundaries do.
		  While Steps < 1000
		    Steps = Steps + 1
		  Wend
		  Finished = True
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Finished As Boolean
	#tag EndProperty

	#tag Property, Flags = &h0
		Steps As Integer
	#tag EndProperty


End Class
#tag EndClass
