// Connecting the devices that the console variables list.
#pragma once

// Tries every device of all six variables, and tells whether each variable had one that connected.
bool ConnectConsoles();
