// A small map from pointers to values, oldest entry first. Entries are recycled, so steady traffic does not allocate.
#pragma once

#include "lib/base/Debug.h"
#include "lib/base/List.h"

template <class KeyType, class ValueType = std::nullptr_t>
class KeyValueMap {
 public:
  static_assert(std::is_pointer_v<KeyType> && std::is_trivially_copyable_v<ValueType>);

  struct MapEntry {
    LIST_ENTRY Link;
    KeyType Key;
    ValueType Value;
  };

  // A loop over the map may remove the entry that it is at, but no other.
  auto begin() const { return mUsed.begin(); }
  auto end() const { return mUsed.end(); }
  bool empty() const { return mUsed.empty(); }
  UINTN size() const { return mUsed.size(); }

  // Spare entries are made this many at a time, so that a map seldom allocates.
  static constexpr UINTN MAP_REFILL_COUNT = 64;

  // A key may be entered twice; the older entry is then the one found.
  [[nodiscard]] EFI_STATUS InsertMapEntry(KeyType Key, ValueType Value = {}) {
    ASSERT(Key != nullptr);
    if (mRecycled.empty())
      TRY(Refill());
    MapEntry& Entry = mUsed.Append(mRecycled.Remove(*mRecycled.First()));
    Entry.Key = Key;
    Entry.Value = Value;
    return EFI_SUCCESS;
  }

  MapEntry* FindMapEntry(KeyType Key) const {
    return mUsed.Find([Key](const MapEntry& Entry) { return Entry.Key == Key; });
  }

  // Both give the key of the entry that they remove.
  KeyType RemoveMapEntry(MapEntry& Entry) {
    ASSERT(NetItemInMap(Entry));
    return mRecycled.Prepend(mUsed.Remove(Entry)).Key;
  }
  KeyType RemoveFirstMapEntry() {
    ASSERT(!empty());
    return RemoveMapEntry(*mUsed.First());
  }

  // Stops at the first error that Visit(Entry) returns, and returns it.
  EFI_STATUS ForEachMapEntry(auto Visit) const {
    for (MapEntry& Entry : mUsed)
      TRY(Visit(Entry));
    return EFI_SUCCESS;
  }

  // Returns the spare entries to the pool too.
  void ClearKeyValueMap() {
    mUsed.Clear();
    mRecycled.Clear();
  }

 private:
  // Short of memory, the spares made so far do; none at all is EFI_OUT_OF_RESOURCES.
  EFI_STATUS Refill() {
    mRecycled.Prepend(TRY(Make<MapEntry>()));
    for (UINTN Made = 1; Made < MAP_REFILL_COUNT; ++Made) {
      auto Entry = Make<MapEntry>();
      if (!Entry)
        break;
      mRecycled.Prepend(*std::move(Entry));
    }
    return EFI_SUCCESS;
  }

  bool NetItemInMap(const MapEntry& Sought) const {
    return mUsed.Find([&](const MapEntry& Entry) { return &Entry == &Sought; }) != nullptr;
  }

  List<MapEntry> mUsed;
  List<MapEntry> mRecycled;
};
