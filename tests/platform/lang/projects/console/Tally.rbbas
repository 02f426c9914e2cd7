#tag Module
Protected Module Tally
	#tag Method, Flags = &h0
		Function Twice(n As Integer) As Integer
		  Return n * 2
		End Function
	#tag EndMethod


	#tag Property, Flags = &h0
		Count As Integer = 3
	#tag EndProperty


	#tag Constant, Name = kGreeting, Type = String, Dynamic = True, Default = \"Hello", Scope = Public
		#Tag Instance, Platform = Any, Language = Default, Definition  = \"Hello, project"
		#Tag Instance, Platform = Any, Language = fr, Definition  = \"Bonjour"
	#tag EndConstant

	#tag Constant, Name = kLimit, Type = Number, Dynamic = False, Default = \"12", Scope = Public
	#tag EndConstant

	#tag Constant, Name = kLoud, Type = Boolean, Dynamic = False, Default = \"True", Scope = Public
	#tag EndConstant


End Module
#tag EndModule
