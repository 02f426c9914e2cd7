#tag Window
Begin Window Palette
   Height          =   100
   ImplicitInstance=   True
   Left            =   400
   Placement       =   0
   Title           =   "Palette"
   Top             =   50
   Visible         =   True
   Width           =   150
End
#tag EndWindow

#tag WindowCode
	#tag Event
		Sub Open()
		  // While the implicit instance opens, its class's name is this window already.
		  Opened = Opened + 1
		  Print "Palette.Open: " + Str(Me Is Palette)
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h0
		Shared Opened As Integer
	#tag EndProperty


	#tag Constant, Name = kTools, Type = Number, Dynamic = False, Default = \"7", Scope = Public
	#tag EndConstant


#tag EndWindowCode
