// Small text and number helpers the framework's classes share. Texts are GBK bytes. Any thread.
#pragma once

#include <string>

// printf-style formatting into a new text.
std::string FormatText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
