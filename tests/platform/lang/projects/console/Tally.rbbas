#tag Module
Protected Module Tally
	#tag Method, Flags = &h0
		Function Twice(n As Integer) As Integer
		  Return n * 2
		End Function
	#tag EndMethod


	#tag Method, Flags = &h1
		Function Hidden() As Integer
		  Return 7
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


	#tag DelegateDeclaration, Flags = &h0
		Delegate Function Transform(n As Integer) As Integer
	#tag EndDelegateDeclaration


	#tag Enum, Name = Suit, Type = Integer, Flags = &h0
		Clubs
		Diamonds = 5
		Hearts
	#tag EndEnum


End Module
#tag EndModule
