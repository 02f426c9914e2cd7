#tag Class
Protected Class Ticker
Inherits Timer
	#tag Event
		Sub Action()
		  Ticks = Ticks + 1
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Ticks As Integer
	#tag EndProperty


End Class
#tag EndClass
