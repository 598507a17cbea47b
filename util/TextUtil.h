// Text helpers shared by the whole module: code-page conversions with an
// explicit code page, bounded copies that never split a double-byte
// character, the ";"-separated number pair of conversion rules and the
// resource text numbers of graphic-object kinds.
#pragma once

#include <windows.h>

#include <cstdint>

// Converts the 8-bit text (terminator included) in the code page into the
// wide buffer of capacity wide characters. Returns the buffer, or null when
// the buffer is null, the capacity is not positive or the conversion fails
// (too small a buffer, say); the buffer then holds an empty text. A null
// text gives an empty buffer and null.
wchar_t* MbToWide(wchar_t* buffer, const char* text, int capacity, UINT codePage);

// The reverse: wide text into an 8-bit buffer of capacity bytes, no default
// character. Same results as MbToWide.
char* WideToMb(char* buffer, const wchar_t* text, int capacity, UINT codePage);

// Copies whole characters of the source, at most limit bytes of them, and
// terminates: the destination must hold limit + 1 bytes. A null source
// gives an empty destination.
void CopyTextBounded(char* destination, const char* source, int limit, UINT codePage = CP_ACP);

// Appends whole characters of the source while the whole text stays within
// limit bytes, then terminates: the destination holds limit + 1 bytes.
void AppendTextBounded(char* destination, const char* source, int limit, UINT codePage = CP_ACP);

// Reads "<first>;<second>" as in conversion rules: a text without ";"
// changes neither output; otherwise the ";"-separated tokens, empty ones
// skipped, are scanned as numbers into first and second. An output whose
// token is missing or is no number keeps its value.
void ParseDoublePair(const char* text, double& first, double& second);

// Resource text number of the display name of an object kind: kinds 1 to 38
// give 20 to 57, kind 4096 gives 58, every other kind 0 (no name).
int GetTypeNameStringId(int32_t kind);
