#tag Window
Begin Window Dialog
   Height          =   100
   ImplicitInstance=   False
   Title           =   "Dialog"
   Width           =   150
End
#tag EndWindow

#tag WindowCode
#tag EndWindowCode
