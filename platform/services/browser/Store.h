// A buffer variable store: what its owner has stored, and beside it the copy that the user edits.
#pragma once

#include "lib/base/Text.h"
#include "uefi/protocol/HiiConfigAccess.h"

// Any value may be a password, so none is left behind in the pool.
struct ValueBuffer : Buffer {
  constexpr ValueBuffer() = default;
  ValueBuffer(ValueBuffer&&) noexcept = default;
  ~ValueBuffer() { WipeBytes(*this); }

  // Size bytes that begin with as much of Initial as fits, and go on with zeros.
  static Result<ValueBuffer> Of(UINTN Size, ConstByteSpan Initial = {});
  static Result<ValueBuffer> CopyOf(ConstByteSpan Bytes) { return Of(Bytes.size(), Bytes); }
};

// Fills Field with as much of Value as fits, then with zeros.
void AssignBytes(ByteSpan Field, ConstByteSpan Value);

struct Store : Pinned {
  static Result<Owned<Store>> Create(const EFI_GUID& Guid, Text Name, UINT16 Size, EFI_HANDLE Driver);

  // Reads what the owner has stored. The user's edits stay.
  EFI_STATUS Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL& Owner);
  // Hands the owner the whole edited block: one that fills a blank block from it would lose whatever was left out.
  EFI_STATUS Route(EFI_HII_CONFIG_ACCESS_PROTOCOL& Owner);
  // Takes note that Stored is now in the owner's storage. The user's edits stay.
  void Rebase(ConstByteSpan Stored);

  // The two ways of BrowserCallback. What is written is an edit, or else the state that edits start from.
  EFI_STATUS Read(UINTN* Size, CHAR16* Elements) const;
  EFI_STATUS Write(TextView Elements, bool AsEdit);

  bool NeedsRouting() const { return Written || !SameBytes(Edited, Saved); }

  EFI_GUID Guid{};
  Text Name;
  Text Header;
  ValueBuffer Saved;
  ValueBuffer Edited;
  bool Loaded = false;
  bool Written = false;  // The owner changed it through BrowserCallback since it was last routed.
};
