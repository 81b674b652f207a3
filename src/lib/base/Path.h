// File paths as text: elements separated by "\", perhaps after a map name and its ":".
#pragma once

#include "lib/base/Text.h"

// Makes every "/" a "\", and resolves doubled separators, "\." and "\..". Nothing lies above a root, and a
// relative path keeps the ".." elements that it begins with.
void PlatPathCleanUp(Text& Path);

// What follows the last "\" or ":", all of Path when it has neither; and what comes before that, separator included.
constexpr TextView PathLastItem(TextView Path) { return Path.substr(Path.find_last_of(u"\\:") + 1); }
constexpr TextView PathBeforeLastItem(TextView Path) { return Path.substr(0, Path.size() - PathLastItem(Path).size()); }

// Removes the last element but keeps the "\" or ":" before it. False when there is no such separator.
bool PlatPathRemoveLastItem(Text& Path);
