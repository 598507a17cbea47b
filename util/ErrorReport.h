// ThrowWithLocation: reports an error with its source location in a message
// box and throws the integer 1. The message box goes through a replaceable
// function so that tests can answer it without a window.
#pragma once

#include <windows.h>

using VMessageBoxFunction = int(WINAPI*)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Sets the function that shows the message (null: the system's MessageBoxA)
// and returns the one set before.
VMessageBoxFunction SetErrorMessageBoxFunction(VMessageBoxFunction function);

// Shows "<message>\nin file:<file>, line:<line>" (cut to 1023 bytes on a
// character boundary) with an OK button, then throws the int 1.
[[noreturn]] void ThrowWithLocation(const char* message, const char* sourceFile, int line);
