#tag Module
Protected Module Unclosed
	#tag Method, Flags = &h0
		Sub Forgotten()
		  Print "the method's block is never closed"
		End Sub


End Module
#tag EndModule
