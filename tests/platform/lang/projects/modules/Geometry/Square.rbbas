#tag Class
Protected Class Square
Inherits Circle
	#tag Method, Flags = &h0
		Function Name() As String
		  Return "square " + Str(Radius * 2) + Helper.Suffix
		End Function
	#tag EndMethod


End Class
#tag EndClass
