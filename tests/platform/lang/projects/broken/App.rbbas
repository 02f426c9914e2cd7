#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Dim n As Integer = 1 +
		  #If TargetWin32 Then
		    Declare Function GetTickCount Lib "kernel32" () As Integer
		  #Else
		    Soft Declare Sub NSBeep Lib "AppKit" ()
		  #EndIf
		  Return n
		End Function
	#tag EndEvent


End Class
#tag EndClass
