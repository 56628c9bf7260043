#pragma once

// The one logging entry point of the native core: MFLog(level, __FILE__, __LINE__, format, ...).
// Written when level <= gMobileLogLevel; lines read "File.cpp:42: message".
extern int gMobileLogLevel;

void MFLog(int level, const char* sourcePath, int line, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void MFSetLogLevel(int level);
void MFSimpleLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
