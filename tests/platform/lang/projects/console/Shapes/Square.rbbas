#tag Class
Protected Class Square
Inherits Shape
	#tag Method, Flags = &h0
		Sub Constructor(side As Double)
		  Super.Constructor()
		  mSide = side
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Area() As Double
		  Return mSide * mSide
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Describe() As String
		  Return "square " + Super.Describe()
		End Function
	#tag EndMethod


	#tag Property, Flags = &h21
		Private mSide As Double
	#tag EndProperty


End Class
#tag EndClass
