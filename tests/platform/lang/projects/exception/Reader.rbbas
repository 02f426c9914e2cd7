#tag Module
Protected Module Reader
	#tag Method, Flags = &h0
		Function Bytes(count As Integer) As Integer
		  Dim m As New MemoryBlock(2)
		  Return m.Long(count)
		End Function
	#tag EndMethod


End Module
#tag EndModule
