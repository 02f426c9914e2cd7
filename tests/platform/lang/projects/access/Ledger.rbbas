#tag Class
Protected Class Ledger
	#tag Method, Flags = &h1
		Function Audit() As Integer
		  Dim g As Grade = Grade.Gold
		  Dim r As Reporter
		  Return mTotal + Level + kLimit + Integer(g)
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


	#tag DelegateDeclaration, Flags = &h1
		Delegate Function Reporter(total As Integer) As String
	#tag EndDelegateDeclaration


	#tag Enum, Name = Grade, Type = Integer, Flags = &h21
		Silver
		Gold
	#tag EndEnum


	#tag Constant, Name = kLimit, Type = Number, Dynamic = False, Default = \"9", Scope = Private
	#tag EndConstant


End Class
#tag EndClass
