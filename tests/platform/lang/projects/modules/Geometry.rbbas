#tag Module
Protected Module Geometry
	#tag Method, Flags = &h0
		Function Unit() As Circle
		  Dim h As New Helper
		  Return New Circle(h.One)
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Make(side As Double) As Square
		  Return New Square(side)
		End Function
	#tag EndMethod


End Module
#tag EndModule
