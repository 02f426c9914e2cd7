// The basic scalar types of the Mac OS X APIs, as they are on 32-bit Intel.
#pragma once

#include <stddef.h>
#include <stdint.h>

typedef unsigned char Boolean;
typedef unsigned char UInt8;
typedef signed char SInt8;
typedef unsigned short UInt16;
typedef signed short SInt16;
// UInt32 and SInt32 are built on long, so they are 32 bits wide only where long is, as on 32-bit
// Intel. A target with a 64-bit long would widen them, along with OSStatus, OSType and ByteCount.
typedef unsigned long UInt32;
typedef signed long SInt32;
typedef unsigned long long UInt64;
typedef signed long long SInt64;
typedef float Float32;
typedef double Float64;
typedef UInt16 UniChar;
typedef UInt32 UniCharCount;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef UInt32 FourCharCode;
typedef UInt32 ByteCount;
typedef char* Ptr;
typedef Ptr* Handle;
typedef long Size;
// Pascal strings: byte 0 holds the length, leaving room here for 255 characters.
typedef unsigned char Str255[256];
typedef unsigned char Str63[64];
typedef unsigned char Str31[32];
typedef unsigned char* StringPtr;
typedef const unsigned char* ConstStringPtr;
typedef const unsigned char* ConstStr255Param;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

enum { noErr = 0, paramErr = -50, memFullErr = -108, fnfErr = -43, dirNFErr = -120 };
