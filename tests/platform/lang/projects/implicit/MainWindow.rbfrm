#tag Window
Begin Window MainWindow
   Height          =   200
   ImplicitInstance=   True
   Left            =   100
   Placement       =   0
   Title           =   "Main"
   Top             =   120
   Visible         =   True
   Width           =   320
End
#tag EndWindow

#tag WindowCode
	#tag Event
		Sub Open()
		  // The default window is its class's implicit instance.
		  Print "MainWindow.Open: " + Str(Me Is MainWindow) + ", " + Greeting
		  // Once closed, the next naming makes another.
		  Palette.Close
		  Print "after closing: " + Palette.Title + ", " + Str(Palette.Opened) + " opened"
		  Palette.Close
		  Self.Close
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h21
		Private Greeting As String = "made as New makes it"
	#tag EndProperty


#tag EndWindowCode
