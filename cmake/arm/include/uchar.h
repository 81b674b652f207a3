// What the libc++ headers need of <uchar.h>.
#pragma once

struct mbstate_t {
  int State;
};
