#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Print "reading"
		  Return Bytes(4)
		End Function
	#tag EndEvent


End Class
#tag EndClass
