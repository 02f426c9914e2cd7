#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Print "one item, lines ending in CR LF"
		  Print kWord
		End Function
	#tag EndEvent

	#tag Constant, Name = kWord, Type = String, Dynamic = False, Default = \"say ""hi"", twice", Scope = Public
	#tag EndConstant
End Class
#tag EndClass
