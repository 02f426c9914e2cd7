#tag Class
Protected Class Closer
Inherits Timer
	#tag Event
		Sub Action()
		  // MainWindow is the default window's global.
		  Print "Closer.Action, MainWindow visible: " + Str(MainWindow.Visible)
		  MainWindow.Close
		End Sub
	#tag EndEvent


End Class
#tag EndClass
