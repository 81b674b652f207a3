// The value of an ordered list: an array of its options' values, which ends at a zero or where the room does.
#pragma once

#include "formwright/Statement.h"

using OptionSequence = Vector<const DisplayOptionRecord*>;

struct OrderedListValue {
  OptionSequence Order;      // Those that the array names, then the other options.
  UINTN Listed = 0;          // How many of them the array names.
  UINTN Capacity = 0;        // How many it could.
  bool HasStranger = false;  // It holds a value that no option has.

  // Whether it leaves out an option for which it has room.
  bool IsIncomplete() const { return Listed < std::min(Capacity, Order.size()); }
};

Result<OrderedListValue> ReadOrderedList(const DisplayStatementRecord& Statement);

// The options as the form lists them.
Result<OptionSequence> ListOptions(const DisplayStatementRecord& Statement);

// A new array of the statement's buffer length, with as many of the options as it can hold.
Result<Buffer> BuildOrderedList(const DisplayStatementRecord& Statement, const OptionSequence& Order);

// The array becomes the browser's.
QuestionValue HandOverOrderedList(const DisplayStatementRecord& Statement, Buffer Array);
