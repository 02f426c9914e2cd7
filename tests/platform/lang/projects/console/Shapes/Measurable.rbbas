#tag Interface
Protected Interface Measurable
Implements Named
	#tag Method, Flags = &h0
		Function Area() As Double
		  
		End Function
	#tag EndMethod


End Interface
#tag EndInterface
