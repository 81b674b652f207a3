// bcfg's "-opt": an option's optional data, or a hot key for it.
#pragma once

#include "lib/loadoption/Order.h"
#include "shell/library/Invocation.h"

// Request is a position in the order, and then a quoted text, a file's name, or the numbers of a key.
SHELL_STATUS AttachToOption(const Invocation& Call, LoadOptionKind Kind, const OptionOrder& Order, TextView Request);
