#tag Class
Protected Class Mismatch
	#tag Method, Flags = &h0
		Sub Fine()
		End Sub
	#tag EndMethod

	#tag Property, Flags = &hZZ
		Odd As Integer
	#tag EndProperty

	#tag EndNote

	#tag Method, Flags = &h0
		Sub One()
		End Sub
		Sub Two()
		End Sub
	#tag EndMethod
End Class
#tag EndClass
