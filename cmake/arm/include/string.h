// What the libc++ headers need of <string.h>.
#pragma once

#include <stddef.h>

extern "C" {
void* memcpy(void* Destination, const void* Source, size_t Size);
void* memmove(void* Destination, const void* Source, size_t Size);
void* memset(void* Destination, int Value, size_t Size);
int memcmp(const void* First, const void* Second, size_t Size);
void* memchr(const void* Block, int Value, size_t Size);
size_t strlen(const char* String);
}
