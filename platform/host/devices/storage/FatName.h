// What FAT allows in a name, and when it takes two names for the same.
#pragma once

#include <string>
#include <string_view>

// Without the blanks in front and the blanks and dots at the end, which FAT ignores. "." and ".." stay.
std::u16string_view TrimFatName(std::u16string_view Name);

bool IsFatName(std::u16string_view Name);

// The form that all spellings of a name share.
std::u16string FoldCase(std::u16string_view Name);
