#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Dim s As Square
		  Dim h As Geometry.Helper
		  Print Helper.Suffix
		  Dim n As Named = New Geometry.Square(1)
		End Function
	#tag EndEvent


End Class
#tag EndClass
