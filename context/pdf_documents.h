// PDF documents: new PDF contexts over a file or a data consumer, each wrapped in a plain
// CGContextQVR whose destructor completes the document; and pages of PDF documents drawn into
// any context.
#pragma once

#include <REALplugin.h>

// ---- New PDF documents -----------------------------------------------------------------------
// Each gives a new CGContextQVR holding one reference on a new PDF context, or nil. The folder
// item forms serve both the global CGNewPDFDocumentQVR and the folderitem method
// NewCGPDFDocumentQVR with the same remaining parameters: the folder item comes first either way.

// Over a CGDataConsumerQVR; the document information holds what of title, author and creator
// is given, and with none of them there is no dictionary at all.
REALobject NewPDFDocumentForConsumer(REALobject consumer, REALobject mediaBox, REALstring title,
                                     REALstring author, REALstring creator);

// Into a file: printing and copying allowed, no passwords.
REALobject NewPDFDocumentForFile(REALfolderItem file, REALobject mediaBox, REALstring title,
                                 REALstring author, REALstring creator);

// Into a file, protected with the caller's passwords and permissions, the key length Quartz's
// default.
REALobject NewPDFDocumentForFileWithPasswords(REALfolderItem file, REALobject mediaBox,
                                              REALstring title, REALstring author,
                                              REALstring creator, REALstring subject,
                                              REALstring keywords, REALstring ownerPassword,
                                              REALstring userPassword, int allowsPrinting,
                                              int allowsCopy);

// As above with an encryption key length; 0 or below asks for none.
REALobject NewPDFDocumentForFileWithKeyLength(REALfolderItem file, REALobject mediaBox,
                                              REALstring title, REALstring author,
                                              REALstring creator, REALstring subject,
                                              REALstring keywords, REALstring ownerPassword,
                                              REALstring userPassword, int allowsPrinting,
                                              int allowsCopy, long keyLength);

// The folderitem method NewCGPDFDocumentWithInfoQVR: the Core Foundation object that info
// wraps (a CFDictionaryQVR, say) goes to Quartz unchanged as the auxiliary information.
REALobject NewPDFDocumentWithInfo(REALfolderItem file, REALobject mediaBox, REALobject info);

// ---- CGContextQVR ----------------------------------------------------------------------------

// DrawCGPDFDocument: one page of a CGPDFDocumentQVR scaled into a rectangle; nothing without a
// document or a context.
void ContextDrawCGPDFDocument(REALobject instance, REALobject document, REALobject rect, long page);
