#tag Window
Begin Window MainWindow
   BackColor       =   16777215
   Backdrop        =   ""
   CloseButton     =   True
   Composite       =   False
   Frame           =   0
   FullScreen      =   False
   HasBackColor    =   False
   Height          =   200
   ImplicitInstance=   True
   Left            =   100
   LiveResize      =   True
   MacProcID       =   0
   MaxHeight       =   32000
   MaximizeButton  =   False
   MaxWidth        =   32000
   MenuBar         =   1
   MenuBarVisible  =   True
   MinHeight       =   64
   MinimizeButton  =   True
   MinWidth        =   64
   Placement       =   0
   Resizeable      =   True
   Title           =   "Main ""window"""
   Top             =   120
   Visible         =   True
   Width           =   320
   Begin PushButton OKButton
      AutoDeactivate  =   True
      Bold            =   ""
      ButtonStyle     =   0
      Cancel          =   ""
      Caption         =   "OK"
      Default         =   True
      Enabled         =   True
      Height          =   20
      HelpTag         =   ""
      Index           =   -2147483648
      InitialParent   =   ""
      Italic          =   ""
      Left            =   220
      LockBottom      =   ""
      LockedInPosition=   False
      LockLeft        =   ""
      LockRight       =   ""
      LockTop         =   ""
      Scope           =   0
      TabIndex        =   0
      TabPanelIndex   =   0
      TabStop         =   True
      TextFont        =   "System"
      TextSize        =   0
      TextUnit        =   0
      Top             =   160
      Underline       =   ""
      Visible         =   True
      Width           =   80
   End
End
#tag EndWindow

#tag WindowCode
	#tag Event
		Sub Open()
		  Print "MainWindow.Open: " + Title + " " + Str(Width) + "x" + Str(Height) + " at " + Str(Left) + "," + Str(Top)
		  // The window closes half a second later on the window server's clock.
		  Closing = New Closer
		  Closing.Period = 500
		  Closing.Mode = Timer.ModeSingle
		End Sub
	#tag EndEvent

	#tag Event
		Sub Paint(g As Graphics)
		  g.ForeColor = &c336699
		  g.FillRect 0, 0, Width, Height
		  Paints = Paints + 1
		  Print "MainWindow.Paint " + Str(Paints)
		End Sub
	#tag EndEvent

	#tag Event
		Sub Close()
		  Print "MainWindow.Close, visible: " + Str(Visible)
		End Sub
	#tag EndEvent


	#tag Property, Flags = &h21
		Private Paints As Integer
	#tag EndProperty

	#tag Property, Flags = &h21
		Private Closing As Closer
	#tag EndProperty


#tag EndWindowCode

#tag Events OKButton
	#tag Event
		Sub Action()
		  Self.Close
		End Sub
	#tag EndEvent
#tag EndEvents
#tag ViewBehavior
	#tag ViewProperty
		Name="Title"
		Visible=true
		Group="Appearance"
		InitialValue="Untitled"
		Type="String"
	#tag EndViewProperty
#tag EndViewBehavior
