// The leak check: what has been left behind on a machine, and by whom.
#pragma once

#include <string>

class Machine;

// One line for each kind of thing and each culprit; empty when all is well. Whatever belongs to an image that is
// still loaded, or that such an image still points to, is no leak.
// Unless the machine has come to rest, the program's own pool and the open files are taken to be in use.
std::string FindLeaks(const Machine& Host, bool AtRest);
