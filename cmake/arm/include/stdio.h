// What the libc++ headers need of <stdio.h>.
#pragma once

#define EOF (-1)

extern "C" int remove(const char* Name);
