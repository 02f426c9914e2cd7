#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  stdout.Write Greeting("folder")
		  stdout.WriteLine ""
		  Return UBound(args)
		End Function
	#tag EndEvent


End Class
#tag EndClass
