#tag Window
Begin ContainerControl Panel
   Width           =   100
End
#tag EndWindow
