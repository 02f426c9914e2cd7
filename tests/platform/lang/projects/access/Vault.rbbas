#tag Module
Protected Module Vault
	#tag Method, Flags = &h1
		Function Hidden() As Integer
		  Return Secret
		End Function
	#tag EndMethod

	#tag Method, Flags = &h21
		Function Secret() As Integer
		  Return 1
		End Function
	#tag EndMethod


	#tag Constant, Name = kCode, Type = String, Dynamic = False, Default = \"x", Scope = Private
	#tag EndConstant


End Module
#tag EndModule
