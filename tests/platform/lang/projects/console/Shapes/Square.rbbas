#tag Class
Protected Class Square
Inherits Shape
Implements Measurable
	#tag Event
		Function Measured(area As Double) As String
		  LastMeasured = area
		  Return Str(area)
		End Function
	#tag EndEvent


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


	#tag Method, Flags = &h0
		Function Name() As String
		  Return "square"
		End Function
	#tag EndMethod


	#tag Property, Flags = &h0
		LastMeasured As Double
	#tag EndProperty

	#tag Property, Flags = &h21
		Private mSide As Double
	#tag EndProperty


	#tag ComputedProperty, Flags = &h0
		#tag Note
			The length of a side, kept in mSide.
		#tag EndNote
		#tag Getter
			Get
			  Return mSide
			End Get
		#tag EndGetter
		#tag Setter
			Set
			  mSide = value
			End Set
		#tag EndSetter
		Side As Double
	#tag EndComputedProperty


End Class
#tag EndClass
