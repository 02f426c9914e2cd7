#tag Class
Protected Class App
Inherits ConsoleApplication
	#tag Event
		Function Run(args() as String) As Integer
		  Print Str(Hidden)
		  Print Str(Vault.Secret)
		  Print Vault.kCode
		  Dim l As New Ledger
		  Print Str(l.mTotal + l.Audit + l.Level + Ledger.kLimit)
		  Dim g As Ledger.Grade = Ledger.Grade.Gold
		  Dim r As Ledger.Reporter
		End Function
	#tag EndEvent


End Class
#tag EndClass
