#tag Class
Class Circle
Implements Named
	#tag Method, Flags = &h0
		Sub Constructor(r As Double)
		  Radius = r
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Name() As String
		  Return "circle " + Str(Radius) + Helper.Suffix
		End Function
	#tag EndMethod


	#tag Property, Flags = &h0
		Radius As Double
	#tag EndProperty


End Class
#tag EndClass
