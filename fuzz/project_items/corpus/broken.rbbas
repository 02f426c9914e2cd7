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

	#tag ComputedProperty, Flags = &h0
		#tag Getter
			Get
			  Return 1 +
			End Get
		#tag EndGetter
		Total As Integer
	#tag EndComputedProperty

	#tag Hook, Flags = &h0
		Sub NotAnEvent()
	#tag EndHook
End Class
#tag EndClass
