#tag Class
Protected Class Quitter
Inherits Timer
	#tag Event
		Sub Action()
		  App.Tries = App.Tries + 1
		  Print "Quit " + Str(App.Tries)
		  Quit 5
		  Print "the quit was cancelled"
		End Sub
	#tag EndEvent


End Class
#tag EndClass
