#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Dim c As New Circle(2)
		  Dim n As Geometry.Named = c
		  Print n.Name + " " + Geometry.Circle(n).Name
		  Dim s As Geometry.Square = Geometry.Make(3)
		  Print s.Name + " " + Str(s IsA Geometry.Circle) + " " + Str(s IsA Circle)
		  Print Geometry.Unit.Name
		End Function
	#tag EndEvent


End Class
#tag EndClass
