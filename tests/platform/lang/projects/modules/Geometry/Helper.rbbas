#tag Class
Private Class Helper
	#tag Method, Flags = &h0
		Shared Function Suffix() As String
		  Return "."
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Function One() As Double
		  Return 1
		End Function
	#tag EndMethod


End Class
#tag EndClass
