#tag Interface
Protected Interface Named
	#tag Method, Flags = &h0
		Function Name() As String
		  
		End Function
	#tag EndMethod


End Interface
#tag EndInterface
