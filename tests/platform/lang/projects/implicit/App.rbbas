#tag Class
Protected Class App
Inherits Application
	#tag Event
		Sub Open()
		  // A Shared member is the class's: naming it makes no window.
		  Print "before: " + Str(Palette.Opened) + " opened, " + Str(Palette.kTools)
		  // Naming the window as an object makes and opens its implicit instance, once.
		  Palette.Title = "Tools"
		  Print "App.Open: " + Palette.Title + ", " + Str(Palette.Opened) + " opened"
		  Dim other As New Palette
		  Print "New Palette: " + other.Title + ", the same: " + Str(other Is Palette) + ", " + Str(Palette Is Palette)
		  other.Close
		End Sub
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print "App.Close"
		End Sub
	#tag EndEvent


End Class
#tag EndClass
