#tag Class
Protected Class App
Inherits ConsoleApplication
End Class
#tag EndClass
