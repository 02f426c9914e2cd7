#tag Class
Protected Class Shape
	#tag Method, Flags = &h0
		Sub Constructor()
		  Made = Made + 1
		End Sub
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Area() As Double
		  Return 0
		End Function
	#tag EndMethod

	#tag Method, Flags = &h0
		Function Describe() As String
		  Return "of " + RaiseEvent Measured(Area)
		End Function
	#tag EndMethod


	#tag Hook, Flags = &h0
		Event Measured(area As Double) As String
	#tag EndHook


	#tag Property, Flags = &h0
		#tag Note
			How many shapes were made.
		#tag EndNote
		Shared Made As Integer
	#tag EndProperty


	#tag ViewBehavior
		#tag ViewProperty
			Name="Name"
			Visible=true
			Group="ID"
			InheritedFrom="Object"
		#tag EndViewProperty
	#tag EndViewBehavior
End Class
#tag EndClass
