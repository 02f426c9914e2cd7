#tag Class
Protected Class Ledger
	#tag Method, Flags = &h1
		Function Audit() As Integer
		  Return mTotal + Level + kLimit
		End Function
	#tag EndMethod


	#tag Property, Flags = &h21
		mTotal As Integer
	#tag EndProperty

	#tag ComputedProperty, Flags = &h21
		Level As Integer
		#tag Getter
			Get
			  Return 1
			End Get
		#tag EndGetter
	#tag EndComputedProperty


	#tag Constant, Name = kLimit, Type = Number, Dynamic = False, Default = \"9", Scope = Private
	#tag EndConstant


End Class
#tag EndClass
