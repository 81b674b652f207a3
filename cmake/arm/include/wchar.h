// What the libc++ headers need of <wchar.h>.
#pragma once

struct mbstate_t {
  int State;
};
