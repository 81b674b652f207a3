// What the libc++ headers need of <stdlib.h>.
#pragma once

struct ldiv_t {
  long quot, rem;
};
struct lldiv_t {
  long long quot, rem;
};

extern "C" ldiv_t ldiv(long Dividend, long Divisor);
extern "C" lldiv_t lldiv(long long Dividend, long long Divisor);
