// Intrusive, circular, doubly linked lists whose head is a link of its own. Linking never allocates, so it
// cannot fail, and an element never moves.
#pragma once

#include "lib/base/Memory.h"

constexpr void PlatListInit(LIST_ENTRY& Head) { Head = {&Head, &Head}; }
constexpr bool IsListEmpty(const LIST_ENTRY& Head) { return Head.ForwardLink == &Head; }

// Puts Entry before Position; before the head is the tail.
inline void PlatListInsertTail(LIST_ENTRY& Position, LIST_ENTRY& Entry) {
  Entry = {&Position, Position.BackLink};
  Entry.BackLink->ForwardLink = Position.BackLink = &Entry;
}
inline void PlatListInsertHead(LIST_ENTRY& Head, LIST_ENTRY& Entry) { PlatListInsertTail(*Head.ForwardLink, Entry); }

// Leaves Entry linked to itself, so removing it again does no harm.
inline void PlatListRemove(LIST_ENTRY& Entry) {
  Entry.BackLink->ForwardLink = Entry.ForwardLink;
  Entry.ForwardLink->BackLink = Entry.BackLink;
  PlatListInit(Entry);
}

// The record that has Entry as its member Link.
template <class T, auto Link = &T::Link>
T& ContainerOf(const LIST_ENTRY& Entry) {
  static_assert(sizeof(Link) == sizeof(INTN), "a pointer to a member is its offset");
  const LIST_ENTRY T::* const Member = Link;
  return *reinterpret_cast<T*>(reinterpret_cast<UINTN>(&Entry) - __builtin_bit_cast(INTN, Member));
}

// The records of a list, for a range-based for. The loop may remove the record that it is at, but no other.
template <class T, auto Link = &T::Link>
class ListOf {
 public:
  struct Iterator {
    T& operator*() const { return ContainerOf<T, Link>(*Current); }
    Iterator& operator++() { return *this = {Next, Next->ForwardLink}; }
    bool operator==(const Iterator& Other) const { return Current == Other.Current; }

    const LIST_ENTRY* Current;
    const LIST_ENTRY* Next;
  };

  explicit ListOf(const LIST_ENTRY& Head) : mHead(Head) {}

  Iterator begin() const { return {mHead.ForwardLink, mHead.ForwardLink->ForwardLink}; }
  Iterator end() const { return {&mHead, nullptr}; }

 private:
  const LIST_ENTRY& mHead;
};

// A list that owns its records, each of which has a LIST_ENTRY named Link. With Shared<T> as the Owner it is
// one owner among others.
template <class T, class Owner = Owned<T>>
class List : Pinned {
 public:
  constexpr List() { PlatListInit(mHead); }
  ~List() { Clear(); }

  auto begin() const { return ListOf<T>(mHead).begin(); }
  auto end() const { return ListOf<T>(mHead).end(); }
  bool empty() const { return IsListEmpty(mHead); }
  UINTN size() const { return mSize; }

  // Each gives nullptr where there is no such record.
  T* First() const { return RecordAt(*mHead.ForwardLink); }
  T* Last() const { return RecordAt(*mHead.BackLink); }
  T* After(const T& Record) const { return RecordAt(*Record.Link.ForwardLink); }
  T* Before(const T& Record) const { return RecordAt(*Record.Link.BackLink); }
  T* Find(auto Matches) const {
    for (T& Record : *this)
      if (Matches(Record))
        return &Record;
    return nullptr;
  }

  T& Append(Owner Record) { return InsertBefore(nullptr, std::move(Record)); }
  T& Prepend(Owner Record) { return InsertBefore(First(), std::move(Record)); }
  // Before nullptr is at the end.
  T& InsertBefore(T* Position, Owner Record) {
    PlatListInsertTail(Position != nullptr ? Position->Link : mHead, Record->Link);
    ++mSize;
    return *Record.Release();
  }

  // The record is destroyed unless the caller keeps it.
  Owner Remove(T& Record) {
    PlatListRemove(Record.Link);
    --mSize;
    return Owner(&Record);
  }
  void Clear() {
    while (T* const Record = First())
      Remove(*Record);
  }

 private:
  T* RecordAt(const LIST_ENTRY& Entry) const { return &Entry != &mHead ? &ContainerOf<T>(Entry) : nullptr; }

  LIST_ENTRY mHead{};
  UINTN mSize = 0;
};
