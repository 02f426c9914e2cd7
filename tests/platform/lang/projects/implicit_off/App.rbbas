#tag Class
Protected Class App
Inherits Application
	#tag Event
		Sub Open()
		  Dialog.Title = "x"
		  Print Dialog.Title
		  Dim d As Dialog = Dialog
		End Sub
	#tag EndEvent


End Class
#tag EndClass
