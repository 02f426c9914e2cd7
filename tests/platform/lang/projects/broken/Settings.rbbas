#tag Module
Protected Module Settings
	#tag Constant, Name = kWhen, Type = Date, Dynamic = False, Default = \"today", Scope = Public
	#tag EndConstant

	#tag Constant, Name = kBad, Type = Number, Dynamic = False, Default = \"3 +", Scope = Public
	#tag EndConstant

	#tag Frobnicate, Flags = &h0
		Something
	#tag EndFrobnicate

	#tag Enum, Type = Integer, Flags = &h0
		Red
	#tag EndEnum
End Module
#tag EndModule
