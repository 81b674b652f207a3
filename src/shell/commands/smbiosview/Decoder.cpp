// Each structure type is a table of its fields in print order; one loop prints them, and the few fields that are
// more than a value and a name have a printer of their own. A field is shown only when the structure's formatted
// area holds it, whatever the table's version says.
#include "shell/commands/smbiosview/Decoder.h"

#include "lib/base/Services.h"
#include "lib/base/Vector.h"
#include "shell/commands/smbiosview/Names.h"
#include "shell/library/Print.h"
#include "uefi/MemoryMap.h"

namespace {

namespace Names = SmbiosNames;
// The layout tables below are constexpr and take their label IDs from this reference, so the
// message set must stay usable in constant expressions.
constexpr auto& Say = DecoderText;

// These are the minimum versions that rows carry. PrintField checks the caller's version against
// them before it looks at the structure's length, so a field needs to pass both tests to appear.
constexpr SmbiosVersion kAny{}, k2_3{2, 3}, k2_4{2, 4}, k2_5{2, 5}, k2_6{2, 6}, k2_7{2, 7}, k2_8{2, 8}, k3_0{3, 0},
    k3_1{3, 1};

// The structure being decoded, and how much of it to show.
struct Decoding {
  // Structure is held by reference, so a Decoding must not outlive the structure it was made from.
  // DecodeSmbiosStructure builds one on its stack and hands it to the printers by const reference.
  EFI_HII_HANDLE Package;
  const SmbiosStructure& Structure;
  ShowLevel Level;
  SmbiosVersion Version;

  // Messages are HII string IDs resolved in Package. The arguments must match the format
  // specifiers inside the message text, which the compiler can't check here.
  void Print(EFI_STRING_ID Message, const auto&... Arguments) const { PrintHiiMessage(Package, Message, Arguments...); }
  // Below this level, labelled rows print numbers instead of names. Printers that run without a
  // label have to ask this themselves when they want to stay quiet.
  bool Detailed() const { return Level >= SHOW_DETAIL; }
  UINTN Length() const { return Structure.Formatted().size(); }
  // The order of the two tests matters: once Offset is known to be within Length(), the
  // subtraction can't wrap. With a length of 0x18, offset 0x17 and size 2 fail because only one
  // byte is left. A size of 0 passes at an offset equal to the length, which lets zero-size rows
  // run a printer on an empty list.
  bool Holds(UINTN Offset, UINTN Size) const { return Offset <= Length() && Size <= Length() - Offset; }

  // Little-endian, as every SMBIOS field is; 0 for a field that the structure lacks.
  UINT64 Value(UINTN Offset, UINTN Size) const {
    // The loop goes from the last byte to the first, so the byte at the lowest offset ends up
    // least significant: bytes 34 12 give 0x1234. A size above 8 would shift the last bytes back
    // out of the result, so PrintField caps the size it asks for.
    UINT64 Value = 0;
    if (Holds(Offset, Size))
      for (UINTN Index = Size; Index-- > 0;)
        Value = Value << 8 | Structure.Formatted()[Offset + Index];
    return Value;
  }
  // The byte at Offset is a string number, not text. If the structure lacks the byte, Value gives
  // 0; if the structure yields no string for the number, the result is an empty view, so callers
  // can print it without a test.
  std::string_view String(UINTN Offset) const {
    return Structure.String(static_cast<UINTN>(Value(Offset, 1))).value_or(std::string_view());
  }
};

using Printer = EFI_STATUS (*)(const Decoding&, UINTN Offset);

// The form picks the case in PrintField, and with it which other members of Field are read. Value
// looks up one name for a number, Bits lists a name for each set bit, and Custom hands over to
// Decode.
enum class Form : UINT8 { String, Decimal, Hex, Raw, Value, Bits, Custom };

// One row of a layout. The builder functions below fill in only the members that their form uses,
// and the rest keep the defaults given here. An ID of 0 in Label or Prefix means that there is
// none.
struct Field {
  Form Shape;
  UINT16 Offset;
  // The size in bytes, used both for the presence test and for reading. It may be 0 for a Custom
  // row, whose printer then checks the bounds of what it reads, and more than 8 for a Raw row such
  // as the 16-byte Uuid.
  UINT8 Size;
  const CHAR16* Name = nullptr;  // Printed before a label, where there is one.
  EFI_STRING_ID Label = 0, Prefix = 0;
  NameTable Names = {};
  // Shift counts from the least significant bit. Shift is ignored when Width is 0.
  UINT8 Shift = 0, Width = 0;  // The bits of a value that a name is looked up for; a width of 0 takes them all.
  // Must be set for Form::Custom, because PrintField calls it without a test.
  Printer Decode = nullptr;
  SmbiosVersion Since = {};
};

// The size is 1 because the formatted area holds just the string's number; the text lies in the
// structure's string set.
constexpr Field Str(UINT16 Offset, const CHAR16* Name, SmbiosVersion Since = kAny) {
  return {.Shape = Form::String, .Offset = Offset, .Size = 1, .Name = Name, .Since = Since};
}
constexpr Field Dec(UINT16 Offset, UINT8 Size, const CHAR16* Name, SmbiosVersion Since = kAny) {
  return {.Shape = Form::Decimal, .Offset = Offset, .Size = Size, .Name = Name, .Since = Since};
}
constexpr Field Hex(UINT16 Offset, UINT8 Size, const CHAR16* Name, SmbiosVersion Since = kAny) {
  return {.Shape = Form::Hex, .Offset = Offset, .Size = Size, .Name = Name, .Since = Since};
}
// For bytes that have no single numeric reading. PrintField dumps them in hex at every level that
// prints fields.
constexpr Field Raw(UINT16 Offset, UINT8 Size, const CHAR16* Name, SmbiosVersion Since = kAny) {
  return {.Shape = Form::Raw, .Offset = Offset, .Size = Size, .Name = Name, .Since = Since};
}
// A one-byte enumeration. Prefix is a message printed before the label and Lead is literal text
// between the two, so several fields can share one label: the enclosure's three state bytes do so
// with Prefix, and the internal port connector uses Lead.
constexpr Field Named(UINT16 Offset, EFI_STRING_ID Label, NameTable Names, EFI_STRING_ID Prefix = 0,
                      const CHAR16* Lead = nullptr) {
  return {.Shape = Form::Value,
          .Offset = Offset,
          .Size = 1,
          .Name = Lead,
          .Label = Label,
          .Prefix = Prefix,
          .Names = Names};
}
// For a byte that packs two fields. A probe's byte 0x67 gives status 3 with shift 5 and width 3,
// and location 7 with shift 0 and width 5. The raw value shown at the lower level is the extracted
// part too, not the whole byte.
constexpr Field NamedBits(UINT16 Offset, UINT8 Shift, UINT8 Width, EFI_STRING_ID Label, NameTable Names) {
  return {.Shape = Form::Value,
          .Offset = Offset,
          .Size = 1,
          .Label = Label,
          .Names = Names,
          .Shift = Shift,
          .Width = Width};
}
// A set of flags, where the First member of a name row is a bit number rather than a value.
constexpr Field Bits(UINT16 Offset, UINT8 Size, EFI_STRING_ID Label, NameTable Names, SmbiosVersion Since = kAny) {
  return {.Shape = Form::Bits, .Offset = Offset, .Size = Size, .Label = Label, .Names = Names, .Since = Since};
}
// With a label, level 2 shows the raw value after it and the printer runs from level 3; without, it always runs.
constexpr Field Custom(UINT16 Offset, UINT8 Size, EFI_STRING_ID Label, Printer Decode, SmbiosVersion Since = kAny,
                       EFI_STRING_ID Prefix = 0) {
  return {.Shape = Form::Custom,
          .Offset = Offset,
          .Size = Size,
          .Label = Label,
          .Prefix = Prefix,
          .Decode = Decode,
          .Since = Since};
}

// Names are at most 65 characters, after a blank.
void PrintValueName(NameTable Names, UINT64 Value) {
  constexpr UINTN kLongestName = 65;
  // Rows cover inclusive ranges from First to Last, and the first match wins, so where ranges
  // overlap the narrower one must come earlier in its table.
  for (const ValueName& Row : Names)
    if (Value >= Row.First && Value <= Row.Last) {
      // The view is cut before printing, so a longer name in a table is shortened here instead of
      // running on.
      Print(u" %a\n", AsciiView(Row.Name).substr(0, kLongestName));
      return;
    }
  // Also ends the line, as the match does. Callers have printed a label without a line break and
  // rely on one of the two to finish it.
  Print(u" Undefined Value\n");
}

// Named collects the bits already printed and does three jobs: it picks the separator, it keeps a
// second row for the same bit from printing again, and it leaves the unnamed bits for the check at
// the end. With rows for bits 0 and 1, a value of 5 prints the name of bit 0 and then reports 0x4
// as reserved.
void PrintBitNames(const Decoding& D, NameTable Names, UINT64 Value) {
  UINT64 Named = 0;
  for (const ValueName& Row : Names) {
    // The one is widened to 64 bits first, since a shift of a plain int would be limited to 32
    // bits. Row.First must be below 64.
    const UINT64 Bit = UINT64{1} << Row.First;
    if ((Value & Bit) != 0 && (Named & Bit) == 0) {
      Print(Named == 0 ? u" %a" : u" | %a", Row.Name);
      Named |= Bit;
    }
  }
  // Reached with Named at 0 both when the value is 0 and when its set bits have no names. In the
  // second case the reserved-bit message follows as well.
  if (Named == 0) {
    Print(u" ");
    D.Print(Say.NoInfo);
  }
  // Removing the named bits from the value leaves a mask of the unknown ones, which is printed as
  // it stands and not as bit numbers.
  if ((Value & ~Named) != 0)
    D.Print(Say.ReservedBitsSet, Value & ~Named);
  Print(u"\n");
}

// The format depends on the field's size, not on the value, so an 8-byte field is printed with the
// long form even when its number is small.
void PrintRawValue(UINT64 Value, UINTN Size) { Print(Size > sizeof(UINT32) ? u"0x%lx\n" : u"0x%x\n", Value); }

// Prints one row, or nothing if the version or the length rules it out; a missing field counts as
// success. Some printers call back into this function with a row built on the spot, for fields
// whose offset depends on earlier data, and so get the same checks.
EFI_STATUS PrintField(const Decoding& D, const Field& Row) {
  if (!D.Version.AtLeast(Row.Since.Major, Row.Since.Minor) || !D.Holds(Row.Offset, Row.Size))
    return EFI_SUCCESS;
  // The presence test above used the full size. This one is capped at eight bytes, so for a
  // 16-byte Raw row Value holds only the first half, which does no harm because Raw prints from
  // the span.
  const UINT64 Value = D.Value(Row.Offset, std::min<UINTN>(Row.Size, sizeof(UINT64)));
  if (Row.Prefix != 0)
    D.Print(Row.Prefix);
  // Only rows with a label print their name here. For the other forms the name is part of the
  // format string in the switch, and printing it here as well would show it twice.
  if (Row.Label != 0 && Row.Name != nullptr)
    Print(u"%s", Row.Name);
  switch (Row.Shape) {
    case Form::String: Print(u"%s: %a\n", Row.Name, D.String(Row.Offset)); break;
    case Form::Decimal: Print(u"%s: %d\n", Row.Name, Value); break;
    case Form::Hex: Print(Row.Size > sizeof(UINT32) ? u"%s: 0x%lx\n" : u"%s: 0x%x\n", Row.Name, Value); break;
    case Form::Raw:
      D.Print(Say.RawArea);
      Print(u"%s", Row.Name);
      D.Print(Say.RawSize, Row.Size);
      PrintHexDump(0, 0, D.Structure.Formatted().subspan(Row.Offset, Row.Size));
      break;
    case Form::Value: {
      // A width of 3 gives the mask 7. The shift binds tighter than the mask operator, so the
      // value is moved down before it is masked.
      const UINT64 Bits = Row.Width == 0 ? Value : Value >> Row.Shift & ((1U << Row.Width) - 1);
      D.Print(Row.Label);
      D.Detailed() ? PrintValueName(Row.Names, Bits) : PrintRawValue(Bits, Row.Size);
      break;
    }
    // Unlike Form::Value, this takes the entire field and has no shift or width: bit 0 of the
    // field is bit 0 of the name table.
    case Form::Bits:
      D.Print(Row.Label);
      D.Detailed() ? PrintBitNames(D, Row.Names, Value) : PrintRawValue(Value, Row.Size);
      break;
    case Form::Custom:
      // Printers without a label are called at once, even at the level where labelled ones give
      // way to a raw number. ChassisLock and LogArea check the level themselves for this reason.
      if (Row.Label == 0)
        return Row.Decode(D, Row.Offset);
      D.Print(Row.Label);
      if (!D.Detailed()) {
        PrintRawValue(Value, Row.Size);
        return EFI_SUCCESS;
      }
      // The printer's status is passed on, and it is the one way that a row can report failure.
      return Row.Decode(D, Row.Offset);
  }
  return EFI_SUCCESS;
}

// Messages for the set bits of a value, one line each.
void PrintBitMessages(const Decoding& D, UINT64 Value, std::span<const EFI_STRING_ID> Messages, UINTN FirstBit = 0) {
  // Message number Index belongs to bit FirstBit + Index. This lets a caller cover one value with
  // two calls, the second starting where the first list ended. Set bits beyond the list are
  // silently skipped.
  for (UINTN Index = 0; Index < Messages.size(); ++Index)
    if ((Value >> (FirstBit + Index) & 1) != 0)
      D.Print(Messages[Index]);
}

// BIOS information.

EFI_STATUS BiosSize(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kBlock = 64;
  // The byte counts 64K blocks less one, so 0 means 64 and 0x7F means 128 * 64 = 8192. The sum is
  // made in 64 bits, so 0xFF gives 16384 and doesn't wrap to 0.
  D.Print(Say.BiosSize, (D.Value(Offset, 1) + 1) * kBlock);
  return EFI_SUCCESS;
}

EFI_STATUS BiosCharacteristics(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, sizeof(UINT64));
  // The first four bits have messages that are shared with other fields, so they are listed here
  // and BiosBits starts at bit 4. Adding an entry to this list moves the start of the second call
  // with it, through std::size.
  const EFI_STRING_ID Low[] = {Say.ReservedBit, Say.ReservedBit, Say.UnknownBit, Say.CharacteristicsNotSupported};
  PrintBitMessages(D, Value, Low);
  PrintBitMessages(D, Value, Say.BiosBits, std::size(Low));
  D.Print(Say.BiosVendorBits);
  // The two vendor ranges are announced as fixed lines, whatever their bits hold.
  D.Print(Say.SystemVendorBits);
  return EFI_SUCCESS;
}

EFI_STATUS ExtensionByte1(const Decoding& D, UINTN Offset) {
  PrintBitMessages(D, D.Value(Offset, 1), Say.Extension1Bits);
  return EFI_SUCCESS;
}

// Later versions name more of the bits.
EFI_STATUS ExtensionByte2(const Decoding& D, UINTN Offset) {
  // The count of bits named by the version being decoded: 5 from 2.7, 3 from 2.4, and 2 before
  // that. The tests must run from the newest down, as AtLeast(2, 4) is also true for 2.7.
  const UINTN Known = D.Version.AtLeast(2, 7) ? 5 : D.Version.AtLeast(2, 4) ? 3 : 2;
  PrintBitMessages(D, D.Value(Offset, 1), std::span(Say.Extension2Bits).first(Known));
  D.Print(Say.FutureBits, Known);
  return EFI_SUCCESS;
}

EFI_STATUS ExtendedBiosSize(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kSizeBits = 0x3FFF;
  constexpr UINTN kUnitShift = 14;
  const UINT64 Value = D.Value(Offset, sizeof(UINT16));
  // The low 14 bits are the number and the top two the unit: 0x0020 is 32 MB and 0x4010 is 16 GB.
  // The units other than 0 are shown as GB.
  D.Print(Say.ExtendedBiosSize, Value & kSizeBits, Value >> kUnitShift == 0 ? u"MB" : u"GB");
  return EFI_SUCCESS;
}

// System enclosure.

EFI_STATUS ChassisLock(const Decoding& D, UINTN Offset) {
  // The top bit of the type byte is the lock flag; the other seven are the chassis type, which the
  // table prints in a row of its own. A byte of 0x83 therefore means type 3 with a lock. An absent
  // lock prints nothing.
  if (D.Detailed() && (D.Value(Offset, 1) & 0x80) != 0)
    D.Print(Say.ChassisLock);
  return EFI_SUCCESS;
}

// The SKU number follows the contained element records, whose count and size come first.
EFI_STATUS ChassisSku(const Decoding& D, UINTN Offset) {
  // Offset is the count byte and the next is the size of each record. With the count at 0x13, two
  // records of 3 bytes put the SKU at 0x13 + 2 + 6 = 0x1B. If the size byte is missing it reads as
  // 0, and PrintField then checks that the computed offset is inside the structure.
  const UINTN SkuOffset = Offset + 2 + D.Value(Offset, 1) * D.Value(Offset + 1, 1);
  return PrintField(D, Str(static_cast<UINT16>(SkuOffset), u"SKUNumber"));
}

// Processor information.

EFI_STATUS PrintProcessorFamilyName(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kSeeFamily2 = 0xFE;
  constexpr UINTN kFamily2 = 0x28;
  const UINT64 Family = D.Value(Offset, 1);
  // 0xFE in the one-byte field says that the real code is in the two-byte field at 0x28. That
  // field is used only if the version defines it and the structure is long enough to hold it;
  // otherwise 0xFE itself is looked up in the first table.
  const bool UseFamily2 = Family == kSeeFamily2 && D.Version.AtLeast(2, 6) && D.Holds(kFamily2, sizeof(UINT16));
  const UINT64 Code = UseFamily2 ? D.Value(kFamily2, sizeof(UINT16)) : Family;
  // The conditional needs both arms to have one type, so the first is converted to NameTable
  // explicitly. Only Row.First is compared, so each row here stands for one code and not a range.
  for (const ValueName& Row : UseFamily2 ? NameTable(Names::kProcessorFamilies2) : Names::kProcessorFamilies)
    if (Code == Row.First) {
      Print(u"%a\n", Row.Name);
      return EFI_SUCCESS;
    }
  D.Print(Say.UndefinedFamily);
  return EFI_SUCCESS;
}

EFI_STATUS ProcessorVoltage(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kCurrentVoltage = 0x80;
  const UINT64 Value = D.Value(Offset, 1);
  // The top bit switches the meaning of the byte. When it is set, the other seven bits are a
  // reading, printed as stored: 0x8C passes 12 to the message. When it is clear, they are flags
  // for the voltages that the socket supports.
  if ((Value & kCurrentVoltage) != 0) {
    D.Print(Say.CurrentVoltage, Value & ~kCurrentVoltage);
    return EFI_SUCCESS;
  }
  PrintBitMessages(D, Value, Say.Voltages);
  // Continues at the bit after the last named voltage, so the reserved bits get their own lines.
  PrintBitMessages(D, Value, std::span(Say.ReservedLow).first(4), std::size(Say.Voltages));
  return EFI_SUCCESS;
}

EFI_STATUS ProcessorStatus(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, 1);
  // At most one reserved bit is reported, the highest one set, because the loop stops at the first
  // hit. Bit 6 is left out, as it is the socket flag tested below. ReservedLow starts at bit 3,
  // hence the index.
  for (const UINTN Bit : {7, 5, 4, 3})
    if ((Value >> Bit & 1) != 0) {
      D.Print(Say.ReservedLow[Bit - 3]);
      break;
    }
  D.Print((Value & 0x40) != 0 ? Say.SocketPopulated : Say.SocketUnpopulated);
  // The low three bits index this list, so it must keep eight entries. For example, 0x41 prints a
  // populated socket with an enabled processor.
  const EFI_STRING_ID States[] = {Say.Unknown, Say.CpuEnabled, Say.CpuDisabledByUser, Say.CpuDisabledByBios,
                                  Say.CpuIdle, Say.Reserved,   Say.Reserved,          Say.Others};
  D.Print(States[Value & 7]);
  return EFI_SUCCESS;
}

// Memory controllers and modules.

EFI_STATUS LargestModule(const Decoding& D, UINTN Offset) {
  constexpr UINTN kSlotCount = 0x0E;
  // The byte is a power of two in megabytes: 8 means 256 MB. The mask keeps the shift below 64,
  // where it would stop being defined.
  const UINT64 Megabytes = UINT64{1} << (D.Value(Offset, 1) & 0x3F);
  D.Print(Say.LargestModule);
  Print(u"%d MB\n", Megabytes);
  // The total needs the slot count at 0x0E, which lies after this field and may be missing from a
  // short structure. With 256 MB modules and 4 slots the line shows 256, 4 and 1024.
  if (D.Detailed() && D.Holds(kSlotCount, 1)) {
    const UINT64 Slots = D.Value(kSlotCount, 1);
    D.Print(Say.MostMemory);
    D.Print(Say.Product, Megabytes, Slots, Megabytes * Slots);
  }
  return EFI_SUCCESS;
}

EFI_STATUS ControllerHandles(const Decoding& D, UINTN Offset) {
  const UINTN Count = D.Value(Offset, 1);
  const UINTN First = Offset + 1;
  D.Print(Say.HandleCount, Count);
  if (D.Detailed() && Count > 0) {
    D.Print(Say.HandleList);
    // The count comes from the structure and may promise more handles than it holds, so the loop
    // also stops at the end of the formatted area.
    for (UINTN Index = 0; Index < Count && D.Holds(First + 2 * Index, sizeof(UINT16)); ++Index)
      D.Print(Say.HandleItem, Index + 1, D.Value(First + 2 * Index, sizeof(UINT16)));
  }
  // The last byte of the structure follows the handle list, so its offset depends on the count:
  // with the count at 0x0E and three handles it is 0x0F + 6 = 0x15. The offset uses the claimed
  // count, not the number of handles printed, and PrintField skips the row if it falls outside.
  return PrintField(
      D, Bits(static_cast<UINT16>(First + 2 * Count), 1, Say.ErrorCorrecting, Names::kErrorCorrectingCapabilities));
}

EFI_STATUS BankConnections(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kNoBank = 0xF;
  // Each half of the byte names a bank, and 0xF in the lower half means that it names none. So
  // 0x5F is one bank, 5, while 0x21 is two, 2 and 1.
  const UINT64 High = D.Value(Offset, 1) >> 4, Low = D.Value(Offset, 1) & 0xF;
  Low == kNoBank ? D.Print(Say.OneBank, High, High) : D.Print(Say.TwoBanks, High, Low, High, Low);
  return EFI_SUCCESS;
}

EFI_STATUS PrintModuleSize(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kFirstSpecial = 0x7D;
  const UINT64 Value = D.Value(Offset, 1);
  // The low seven bits are a power of two in megabytes, except that 0x7D to 0x7F are special
  // states, which index SizeSpecial from 0 to 2. The top bit tells double from single bank and is
  // tested apart: 0x88 is 256 MB, double bank.
  if ((Value & 0x7F) >= kFirstSpecial)
    D.Print(Say.SizeSpecial[(Value & 0x7F) - kFirstSpecial]);
  else
    D.Print(Say.SizeInMegabytes, UINT64{1} << (Value & 0x1F));
  D.Print((Value & 0x80) != 0 ? Say.DoubleBank : Say.SingleBank);
  return EFI_SUCCESS;
}

// Cache information.

EFI_STATUS CacheConfiguration(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, sizeof(UINT16));
  // Only the highest reserved bit that is set is reported. Bit 4 is the one reserved bit in the
  // lower byte, so it takes its message from ReservedLow, which starts at bit 3, while
  // ReservedHigh starts at bit 10.
  for (const UINTN Bit : {15, 14, 13, 12, 11, 10, 4})
    if ((Value >> Bit & 1) != 0) {
      D.Print(Bit == 4 ? Say.ReservedLow[1] : Say.ReservedHigh[Bit - 10]);
      break;
    }
  // Indexed by bits 8 and 9. The mask of 3 keeps the index within the four entries, as it does for
  // Locations below.
  const EFI_STRING_ID Modes[] = {Say.WriteThrough, Say.WriteBack, Say.VariesWithAddress, Say.Unknown};
  D.Print(Modes[Value >> 8 & 3]);
  if ((Value & 0x80) != 0) {
    D.Print(Say.Enabled);
    Print(u"\n");
  } else {
    D.Print(Say.Disabled);
  }
  const EFI_STRING_ID Locations[] = {Say.Internal, Say.ExternalCache, Say.Reserved, Say.Unknown};
  D.Print(Locations[Value >> 5 & 3]);
  D.Print((Value & 0x08) != 0 ? Say.Socketed : Say.NotSocketed);
  // The level is stored less one, so 0 is level 1. For 0x0181 the mode is write-back, the cache is
  // enabled, internal and not socketed, and the level is 2.
  D.Print(Say.CacheLevel, (Value & 7) + 1);
  return EFI_SUCCESS;
}

// System slots.

EFI_STATUS SlotId(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kMca = 4, kEisa = 5, kPci = 6, kPcCard = 7, kPci66 = 14, kPciX = 18, kPciExpressFirst = 0xA5,
                   kPciExpressLast = 0xB6;
  constexpr UINTN kSlotType = 5;
  // What the ID means depends on the slot's type, so the printer reads that from its fixed place
  // at offset 5. Only the first of the row's two ID bytes is used here; the raw form at the lower
  // level shows both.
  const UINT64 Type = D.Value(kSlotType, 1), Id = D.Value(Offset, 1);
  if (Type == kMca || Type == kEisa) {
    D.Print(Type == kMca ? Say.MicroChannelSlot : Say.EisaSlot);
    // For these two buses the ID is a slot number, and only 1 to 15 are accepted; 0 and 16 give
    // the out-of-range message.
    Id >= 1 && Id <= 15 ? D.Print(Say.SlotNumber, Id) : D.Print(Say.SlotNumberOutOfRange);
  } else if (Type == kPcCard) {
    D.Print(Say.AdapterNumber, Id);
  } else if (Type == kPci || (Type >= kPci66 && Type <= kPciX) ||
             (Type >= kPciExpressFirst && Type <= kPciExpressLast)) {
    D.Print(Say.PciSlot, Id);
  } else {
    D.Print(Say.UndefinedSlotId);
  }
  return EFI_SUCCESS;
}

// Structures that hold a list.

EFI_STATUS OnboardDevices(const Decoding& D, UINTN Offset) {
  // There is no count field: the structure's length decides how many two-byte entries there are,
  // and an odd byte at the end is ignored. The first byte holds the enabled flag in its top bit
  // and the type in the rest, the second is a string number.
  for (UINTN Device = Offset; D.Holds(Device, 2); Device += 2) {
    Print((D.Value(Device, 1) & 0x80) != 0 ? u"Device Enabled\n" : u"Device Disabled\n");
    PrintField(D, NamedBits(static_cast<UINT16>(Device), 0, 7, Say.OnboardDeviceType, Names::kOnboardDeviceTypes));
    D.Print(Say.DescriptionString);
    Print(u"%a\n", D.String(Device + 1));
  }
  return EFI_SUCCESS;
}

EFI_STATUS StringList(const Decoding& D, UINTN Offset) {
  // Strings are numbered from 1, so the loop includes the count itself. The counter is wider than
  // the one-byte count and can't wrap at 255. A number without a string prints an empty line, so
  // the lines stay in step with the numbers.
  for (UINTN Number = 1; Number <= D.Value(Offset, 1); ++Number)
    Print(u"%a\n", D.Structure.String(Number).value_or(std::string_view()));
  return EFI_SUCCESS;
}

EFI_STATUS GroupItems(const Decoding& D, UINTN Offset) {
  constexpr UINTN kItemSize = 3;
  // Entries are a type byte and a two-byte handle, and they run to the end of the formatted area.
  // A partial entry at the end is not printed.
  for (UINTN Item = Offset, Number = 1; D.Holds(Item, kItemSize); Item += kItemSize, ++Number) {
    Print(u"ItemType %d: %d\n", Number, D.Value(Item, 1));
    Print(u"ItemHandle %d: %d\n", Number, D.Value(Item + 1, sizeof(UINT16)));
  }
  return EFI_SUCCESS;
}

EFI_STATUS ChannelDevices(const Decoding& D, UINTN Offset) {
  constexpr UINTN kDeviceSize = 3;
  const UINTN Count = D.Value(Offset, 1);
  // Both limits are needed: the count ends the list where the structure says so, and Holds ends it
  // where the data does.
  for (UINTN Index = 0, Device = Offset + 1; Index < Count && D.Holds(Device, kDeviceSize);
       ++Index, Device += kDeviceSize) {
    D.Print(Say.ChannelDevice, Index + 1);
    D.Print(Say.DeviceLoad, D.Value(Device, 1));
    D.Print(Say.DeviceHandle, D.Value(Device + 1, sizeof(UINT16)));
  }
  return EFI_SUCCESS;
}

// Each entry gives its own length, which takes in its five fixed bytes.
EFI_STATUS AdditionalEntries(const Decoding& D, UINTN Offset) {
  constexpr UINTN kFixed = 5;
  const UINTN Count = D.Value(Offset, 1);
  UINTN Entry = Offset + 1;
  for (UINTN Index = 0; Index < Count && D.Holds(Entry, kFixed); ++Index) {
    const UINTN Length = D.Value(Entry, 1);
    // A length under 5 couldn't cover the entry's own fixed part, and a length of 0 would keep
    // Entry in place. The whole entry must also fit, or the offset of the next one would be
    // meaningless.
    if (Length < kFixed || !D.Holds(Entry, Length))
      break;
    D.Print(Say.EntryLength, Length);
    D.Print(Say.ReferencedHandle, D.Value(Entry + 1, sizeof(UINT16)));
    D.Print(Say.ReferencedOffset, D.Value(Entry + 3, 1));
    PrintField(D, Str(static_cast<UINT16>(Entry + 4), u"String"));
    // What remains after the fixed bytes is the value: a length of 7 leaves 2 bytes at Entry + 5.
    // The length comes from one byte, so the difference fits in UINT8.
    PrintField(D, Raw(static_cast<UINT16>(Entry + kFixed), static_cast<UINT8>(Length - kFixed), u"Value"));
    Entry += Length;
  }
  return EFI_SUCCESS;
}

// System event log.

EFI_STATUS AccessMethodName(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kFirstOem = 128;
  const UINT64 Method = D.Value(Offset, 1);
  // The tests run from low to high, and the first keeps the array index in range. Codes past the
  // named ones but under 128 are reserved for later use, and from 128 on they belong to the OEM.
  D.Print(Method < std::size(Say.AccessMethods) ? Say.AccessMethods[Method]
          : Method < kFirstOem                  ? Say.FutureAccessMethod
                                                : Say.OemAccessMethod);
  return EFI_SUCCESS;
}

EFI_STATUS LogStatusBits(const Decoding& D, UINTN Offset) {
  const UINT64 Status = D.Value(Offset, 1);
  // Only the two low bits have a meaning. With a higher bit set the value is reported as reserved
  // and the two are not interpreted.
  if (Status > 3) {
    D.Print(Say.LogStatusReserved, Status);
    return EFI_SUCCESS;
  }
  if ((Status & 1) != 0)
    D.Print(Say.LogValid);
  D.Print((Status & 2) != 0 ? Say.LogFull : Say.LogNotFull);
  return EFI_SUCCESS;
}

// Split from its printer so that LogArea can call it with a format it has already read.
void PrintHeaderFormatName(const Decoding& D, UINT64 Format) {
  constexpr UINT64 kFirstOem = 128;
  D.Print(Format == 0          ? Say.NoHeader
          : Format == 1        ? Say.Type1Header
          : Format < kFirstOem ? Say.FutureHeader
                               : Say.OemHeader);
}

EFI_STATUS HeaderFormatName(const Decoding& D, UINTN Offset) {
  PrintHeaderFormatName(D, D.Value(Offset, 1));
  return EFI_SUCCESS;
}

// Offsets in the event log structure. The layout's rows and the printers that read several fields
// at once share them, so the two can't drift apart.
constexpr UINTN kLogAreaLength = 0x04, kLogHeaderStart = 0x06, kLogDataStart = 0x08, kAccessMethod = 0x0A,
                kAccessAddress = 0x10, kHeaderFormat = 0x14, kDescriptorCount = 0x15, kDescriptorSize = 0x16;

EFI_STATUS LogDescriptors(const Decoding& D, UINTN Offset) {
  // Both the count and the stride come from the structure. Only the first two bytes of a
  // descriptor are decoded, and a larger stride skips the remainder.
  const UINTN Count = D.Value(kDescriptorCount, 1), Size = D.Value(kDescriptorSize, 1);
  for (UINTN Index = 0, Descriptor = Offset; Index < Count && D.Holds(Descriptor, 2); ++Index, Descriptor += Size) {
    D.Print(Say.LogDescriptor, Index + 1);
    PrintField(D, Named(static_cast<UINT16>(Descriptor), Say.EventLogType, Names::kEventLogTypes));
    PrintField(D, Named(static_cast<UINT16>(Descriptor + 1), Say.EventLogDataFormat, Names::kEventLogDataFormats));
  }
  return EFI_SUCCESS;
}

void PrintManagementTypes(const Decoding& D, UINT32 Type) {
  constexpr UINT32 kOemAssigned = 1U << 31, kLastNamed = 48, kProbesFirst = 0x10000, kProbesLast = 0x1FFFF;
  D.Print(Say.ManagementTypes);
  // The OEM bit is tested first because with it set the value is far above the named range and
  // would otherwise be taken for a future type.
  if ((Type & kOemAssigned) != 0)
    D.Print(Say.OemManagementType);
  else if (Type <= kLastNamed)
    PrintValueName(Names::kSystemManagementTypes, Type);
  else if (Type >= kProbesFirst && Type <= kProbesLast)
    D.Print(Say.ProbeOutOfRange);
  else
    D.Print(Say.FutureManagementType);
}

void PrintType1Header(const Decoding& D, ConstByteSpan Header) {
  D.Print(Say.Type1Header);
  D.Print(Say.Type1Format);
  D.Print(Say.OemReserved, Header[0], Header[1], Header[2], Header[3], Header[4]);
  for (UINTN Index = 0; Index < 5; ++Index)
    D.Print(Say.Type1Fields[Index], Header[5 + Index]);
  D.Print(Say.Type1Fields[5], Header[11]);
  D.Print(Say.HeaderReserved, Header[12], Header[13], Header[14]);
  D.Print(Say.HeaderRevision, Header[15]);
}

// A record's variable data, which follows its eight-byte header and the byte that says what the data is.
void PrintRecordData(const Decoding& D, ConstByteSpan Record) {
  constexpr UINTN kFormatAt = 8;
  const UINT8 Format = Record[kFormatAt];
  // The reader moves forward with each successful read, so the reads below must stay in the order
  // in which the values lie in the record.
  Reader Data(Record.subspan(kFormatAt + 1));
  PrintValueName(Names::kEventLogDataFormats, Format);
  // Shared by the formats that carry a counter. In formats 3 and 6 it must run after the handle or
  // the type, because the counter lies behind them. A record too short to hold it prints nothing
  // for it.
  const auto Counter = [&] {
    if (const auto Count = Data.Read<UINT32>())
      D.Print(Say.EventCounter, *Count);
  };
  switch (Format) {
    case 0: D.Print(Say.NoStandardData); break;
    case 1:
    case 3:
      D.Print(Say.FailedElement);
      if (const auto Handle = Data.Read<UINT16>())
        D.Print(Say.FailedHandle, *Handle);
      if (Format == 3)
        Counter();
      break;
    case 2: Counter(); break;
    case 4:
      // The two words of POST results are read and named one after the other, since each has its
      // own table of bits.
      if (const auto First = Data.Read<UINT32>()) {
        D.Print(Say.PostFirst);
        PrintBitNames(D, Names::kPostResultsFirst, *First);
      }
      if (const auto Second = Data.Read<UINT32>()) {
        D.Print(Say.PostSecond);
        PrintBitNames(D, Names::kPostResultsSecond, *Second);
      }
      break;
    case 5:
    case 6:
      if (const auto Type = Data.Read<UINT32>())
        PrintManagementTypes(D, *Type);
      if (Format == 6)
        Counter();
      break;
    // Codes below 128 that have no case above are unused ones, and those from 128 on are the
    // OEM's.
    default: D.Print(Format < 128 ? Say.UnusedFormat : Say.OemFormat);
  }
}

void PrintRecordDate(const Decoding& D, ConstByteSpan Record) {
  constexpr UINT8 kLastOfThisCentury = 0x7F, kLastOfLastCentury = 0x99;
  // The year is two BCD digits without a century. Up to 0x7F it is taken as 20xx and from 0x80 to
  // 0x99 as 19xx, so 0x24 is 2024 and 0x98 is 1998. A byte above 0x99 can't be such a year, and
  // the date is not printed.
  const UINT8 Year = Record[2];
  D.Print(Say.DateTime);
  if (Year > kLastOfLastCentury) {
    D.Print(Say.BadYear);
    return;
  }
  Print(Year <= kLastOfThisCentury ? u"20" : u"19");
  D.Print(Say.Date, Year, Record[3], Record[4], Record[5], Record[6], Record[7]);
}

// Records end at the log area's end, at the end-of-log type, or at one whose length is 0.
void PrintRecords(const Decoding& D, ConstByteSpan Records) {
  constexpr UINT8 kEndOfLog = 0xFF, kLengthBits = 0x7F, kRead = 0x80;
  constexpr UINTN kHeaderSize = 8;
  D.Print(Say.Records);
  // Two bytes are needed to read a type and a length, so a single byte left over ends the list
  // too.
  while (Records.size() >= 2 && Records[0] != kEndOfLog) {
    // The top bit of the length byte is the read flag and not part of the length: 0x8C is a record
    // of 12 bytes that has been read.
    const UINTN Length = Records[1] & kLengthBits;
    // Without the test for 0 the loop would stand still. A record that claims more than is left
    // can't be split off, so the list ends there.
    if (Length == 0 || Length > Records.size())
      break;
    const ConstByteSpan Record = Records.first(Length);
    // Moves to the next record before this one is printed, so the length alone decides where the
    // next one starts, whatever the printing does.
    Records = Records.subspan(Length);
    D.Print(Say.EventLogType);
    PrintValueName(Names::kEventLogTypes, Record[0]);
    D.Print(Say.RecordLength);
    D.Print(Say.RecordLengthValue, Length);
    D.Print((Record[1] & kRead) != 0 ? Say.RecordRead : Say.RecordUnread);
    if (Length >= kHeaderSize)
      PrintRecordDate(D, Record);
    // A record of exactly eight bytes is all header. One byte more is needed for the format byte
    // that PrintRecordData reads first.
    if (Length > kHeaderSize) {
      D.Print(Say.EventLogDataFormat);
      PrintRecordData(D, Record);
    }
  }
}

// The address comes from the table, so the log is read only where the memory map says there is memory.
bool IsInMemoryMap(UINT64 Start, UINT64 Size) {
  UINTN MapSize = 0, Key = 0, DescriptorSize = 0;
  UINT32 Version = 0;
  Vector<UINT8> Map;
  EFI_STATUS Status = EFI_BUFFER_TOO_SMALL;
  while (Status == EFI_BUFFER_TOO_SMALL) {
    // The map can grow between two calls, and resizing the buffer may itself add entries, so each
    // try asks for four more than the last size reported. The first try starts from a size of 0
    // and so has room for just those four.
    if (EFI_ERROR(Map.Resize(MapSize + 4 * sizeof(EFI_MEMORY_DESCRIPTOR))))
      return false;
    // The size is in and out: it must hold the buffer's capacity before the call. Afterwards it is
    // the size written, or the size needed if the buffer was too small.
    MapSize = Map.size();
    Status = gBS->GetMemoryMap(&MapSize, reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(Map.data()), &Key, &DescriptorSize,
                               &Version);
  }
  if (EFI_ERROR(Status) || DescriptorSize < sizeof(EFI_MEMORY_DESCRIPTOR))
    return false;
  // Steps by the size that the firmware reports, which may be larger than the structure this code
  // was built with. Indexing the map as an array would then land between entries.
  for (UINTN At = 0; At + DescriptorSize <= MapSize; At += DescriptorSize) {
    const auto Range = *ReadAt<EFI_MEMORY_DESCRIPTOR>(ConstByteSpan(Map.data(), MapSize), At);
    // Skips a range that begins above the address, and one whose page count would overflow when
    // turned into bytes on the next line.
    if (Start < Range.PhysicalStart || Range.NumberOfPages > MAX_UINT64 / EFI_PAGE_SIZE)
      continue;
    const UINT64 Room = Range.NumberOfPages * EFI_PAGE_SIZE;
    // The log must fit into a single range; one that spans two adjacent ranges is refused.
    // Comparing distances from the range's start avoids adding Start and Size, which could wrap.
    // For a range of 0x2000 bytes at 0x1000 and a start of 0x2800, the largest size accepted is
    // 0x800.
    if (Start - Range.PhysicalStart < Room && Size <= Room - (Start - Range.PhysicalStart))
      return true;
  }
  return false;
}

// From level 3, the log area itself; only one that memory holds at a 32-bit address can be read.
EFI_STATUS LogArea(const Decoding& D, UINTN) {
  constexpr UINT64 kMemoryMapped = 3;
  constexpr UINTN kType1HeaderSize = 16;
  if (!D.Detailed() || !D.Holds(kHeaderFormat, 1))
    return EFI_SUCCESS;
  const UINT64 Method = D.Value(kAccessMethod, 1);
  // The other access methods go through I/O ports or other means that this printer doesn't use.
  // The error reaches the caller of DecodeSmbiosStructure, which still prints the remaining rows.
  if (Method != kMemoryMapped) {
    D.Print(Say.UnreadableAccess, Method);
    return EFI_UNSUPPORTED;
  }
  const UINT64 Address = D.Value(kAccessAddress, sizeof(UINT32)), Length = D.Value(kLogAreaLength, sizeof(UINT16));
  if (Address == 0 || !IsInMemoryMap(Address, Length))
    return EFI_UNSUPPORTED;
  // The span covers the firmware's own memory and copies nothing, so it must come after the map
  // check. The offsets below count from the start of this area.
  const ConstByteSpan Area(reinterpret_cast<const UINT8*>(static_cast<UINTN>(Address)), Length);
  const UINTN HeaderStart = D.Value(kLogHeaderStart, sizeof(UINT16)), DataStart = D.Value(kLogDataStart, 2);

  D.Print(Say.LogHeader);
  const UINT64 Format = D.Value(kHeaderFormat, 1);
  // The header is decoded only if its 16 bytes lie inside the area. Otherwise just the name of the
  // format is printed, which also serves the other formats.
  if (Format == 1 && HeaderStart <= Area.size() && Area.size() - HeaderStart >= kType1HeaderSize)
    PrintType1Header(D, Area.subspan(HeaderStart, kType1HeaderSize));
  else
    PrintHeaderFormatName(D, Format);
  // A data offset past the end gives an empty span, so the heading appears with no records under
  // it.
  PrintRecords(D, DataStart <= Area.size() ? Area.subspan(DataStart) : ConstByteSpan());
  return EFI_SUCCESS;
}

// Portable battery, system reset, hardware security, remote access, boot information.

EFI_STATUS SbdsDate(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kFirstYear = 1980;
  const UINT64 Date = D.Value(Offset, sizeof(UINT16));
  // The day is in bits 0 to 4, the month in bits 5 to 8, and the years since 1980 in the rest:
  // 0x50A9 passes 9, 5 and 1980 + 40 = 2020, in that order.
  D.Print(Say.SbdsDateValue, Date & 0x1F, Date >> 5 & 0xF, kFirstYear + (Date >> 9));
  return EFI_SUCCESS;
}

EFI_STATUS ResetCapabilities(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, 1);
  // Bits 6 and 7 are reserved; the message is only a notice, and the lower bits are still decoded.
  if (Value > 63)
    D.Print(Say.ResetReserved);
  D.Print((Value & 0x20) != 0 ? Say.Watchdog : Say.NoWatchdog);
  // The two boot options share one coding and differ in their place and in the message for the
  // value 3. For 0x2B both are 1, the operating system, with the watchdog present and the reset
  // enabled.
  const auto Option = [&](EFI_STRING_ID Label, UINTN Shift, EFI_STRING_ID DoNotReboot) {
    const EFI_STRING_ID Options[] = {Say.Reserved, Say.OperatingSystem, Say.SystemUtilities, DoNotReboot};
    D.Print(Label);
    D.Print(Options[Value >> Shift & 3]);
  };
  Option(Say.BootOptionOnLimit, 3, Say.DoNotRebootBits);
  Option(Say.BootOption, 1, Say.DoNotReboot);
  Print((Value & 1) != 0 ? u"The system reset is enabled by the user\n"
                         : u"The system reset is disabled by the user\n");
  return EFI_SUCCESS;
}

EFI_STATUS HardwareSecurity(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, 1);
  const EFI_STRING_ID States[] = {Say.Disabled, Say.EnabledLine, Say.NotImplemented, Say.Unknown};
  const struct {
    EFI_STRING_ID Label;
    UINTN Shift;
  } Settings[] = {
      {Say.PowerOnPassword, 6}, {Say.KeyboardPassword, 4}, {Say.AdministratorPassword, 2}, {Say.FrontPanelReset, 0}};
  // Four settings of two bits each, printed from the highest pair down. For 0x60 the pairs are 1,
  // 2, 0 and 0: the power-on password is enabled, the keyboard password is not implemented, and
  // the other two are disabled.
  for (const auto& [Label, Shift] : Settings) {
    D.Print(Label);
    D.Print(States[Value >> Shift & 3]);
  }
  return EFI_SUCCESS;
}

EFI_STATUS Connections(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, 1);
  // Bits above the two flags are reported, and the flags are decoded all the same.
  if (Value > 3)
    D.Print(Say.ConnectionsReserved);
  D.Print((Value & 2) != 0 ? Say.OutboundEnabled : Say.OutboundDisabled);
  D.Print((Value & 1) != 0 ? Say.InboundEnabled : Say.InboundDisabled);
  return EFI_SUCCESS;
}

EFI_STATUS BootStatus(const Decoding& D, UINTN Offset) {
  constexpr UINT64 kFirstOem = 128, kFirstProduct = 192;
  const UINT64 Status = D.Value(Offset, 1);
  // The order of the tests gives each range its lower limit: named states first, then future codes
  // up to 127, OEM codes from 128 to 191, and product codes from 192.
  D.Print(Status < std::size(Say.BootStates) ? Say.BootStates[Status]
          : Status < kFirstOem               ? Say.FutureBootStatus
          : Status < kFirstProduct           ? Say.OemBootStatus
                                             : Say.ProductBootStatus);
  return EFI_SUCCESS;
}

// System power supply.

EFI_STATUS SupplyCharacteristics(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, sizeof(UINT16));
  if ((Value & 0xC000) != 0)
    D.Print(Say.SupplyReserved);
  D.Print(Say.SupplyType);
  const UINT64 Type = Value >> 10 & 7;
  // Type 0 has no entry in SupplyTypes, so entry 0 belongs to type 1. The cast to void gives both
  // arms of the conditional the same type.
  Type == 0 ? static_cast<void>(Print(u"Reserved \n")) : D.Print(Say.SupplyTypes[Type - 1]);

  D.Print(Say.SupplyStatus);
  // Indexed by the three status bits, so it needs eight entries; the unassigned codes at both ends
  // point to the reserved message.
  const EFI_STRING_ID States[] = {Say.SupplyStatusReserved,
                                  Say.SupplyTypes[0],
                                  Say.Unknown,
                                  Say.SupplyOk,
                                  Say.SupplyNonCritical,
                                  Say.SupplyCritical,
                                  Say.SupplyStatusReserved,
                                  Say.SupplyStatusReserved};
  D.Print(States[Value >> 7 & 7]);

  D.Print(Say.InputSwitching);
  const EFI_STRING_ID Ranges[] = {Say.SwitchingReserved,     Say.SupplyTypes[0], Say.Unknown,
                                  Say.SwitchingManual,       Say.SwitchingAuto,  Say.SwitchingWide,
                                  Say.SwitchingNotApplicable};
  const UINT64 Range = Value >> 3 & 0xF;
  // The field has four bits but the list has only seven entries, so codes 7 to 15 must be caught
  // before indexing.
  D.Print(Range < std::size(Ranges) ? Ranges[Range] : Say.SwitchingReserved);

  D.Print((Value & 4) != 0 ? Say.Unplugged : Say.PluggedIn);
  D.Print((Value & 2) != 0 ? Say.Present : Say.NotPresent);
  D.Print((Value & 1) != 0 ? Say.HotReplaceable : Say.NotHotReplaceable);
  return EFI_SUCCESS;
}

// Onboard devices extended, TPM device, and the structures that are only a line.

EFI_STATUS DeviceEnabled(const Decoding& D, UINTN Offset) {
  Print((D.Value(Offset, 1) & 0x80) != 0 ? u"Device Enabled\n" : u"Device Disabled\n");
  return EFI_SUCCESS;
}

EFI_STATUS TpmCharacteristics(const Decoding& D, UINTN Offset) {
  const UINT64 Value = D.Value(Offset, sizeof(UINT64));
  // Bits 0 to 2 use this list, and TpmBits goes on from bit 3, as in BiosCharacteristics.
  const EFI_STRING_ID Low[] = {Say.ReservedBit, Say.ReservedBit, Say.TpmNotSupported};
  PrintBitMessages(D, Value, Low);
  PrintBitMessages(D, Value, Say.TpmBits, std::size(Low));
  D.Print(Say.TpmReserved);
  return EFI_SUCCESS;
}

// The message is a template argument because a Printer is a plain function pointer and can't carry
// data. Each message thus gets a function of its own with the right signature. The rows that use
// it have offset 0 and size 0, so they pass the length test for every structure.
template <EFI_STRING_ID DecoderMessages::* Message>
EFI_STATUS Line(const Decoding& D, UINTN) {
  D.Print(Say.*Message);
  return EFI_SUCCESS;
}

// The structure types, by their layouts in the SMBIOS specification.

constexpr Field kBios[] = {
    Str(0x04, u"Vendor"),
    Str(0x05, u"BiosVersion"),
    Hex(0x06, 2, u"BiosSegment"),
    Str(0x08, u"BiosReleaseDate"),
    Custom(0x09, 1, 0, BiosSize),
    Custom(0x0A, 8, Say.BiosCharacteristics, BiosCharacteristics),
    Custom(0x12, 1, Say.ExtensionByte1, ExtensionByte1),
    Custom(0x13, 1, Say.ExtensionByte2, ExtensionByte2),
    Dec(0x14, 1, u"SystemBiosMajorRelease", k2_4),
    Dec(0x15, 1, u"SystemBiosMinorRelease", k2_4),
    Dec(0x16, 1, u"EmbeddedControllerFirmwareMajorRelease", k2_4),
    Dec(0x17, 1, u"EmbeddedControllerFirmwareMinorRelease", k2_4),
    Custom(0x18, 2, 0, ExtendedBiosSize, k3_1),
};

// Offsets in these tables are from the start of the structure, header included, so the first field
// after the four header bytes is at 0x04.
constexpr Field kSystem[] = {
    Str(0x04, u"Manufacturer"),    Str(0x05, u"ProductName"),  Str(0x06, u"Version"),
    Str(0x07, u"SerialNumber"),    Raw(0x08, 16, u"Uuid"),     Named(0x18, Say.WakeUpType, Names::kWakeUpTypes),
    Str(0x19, u"SKUNumber", k2_4), Str(0x1A, u"Family", k2_4),
};

constexpr Field kBaseboard[] = {
    Str(0x04, u"Manufacturer"),
    Str(0x05, u"ProductName"),
    Str(0x06, u"Version"),
    Str(0x07, u"SerialNumber"),
    Str(0x08, u"AssetTag"),
    Bits(0x09, 1, Say.BoardFeatures, Names::kBoardFeatures),
    Str(0x0A, u"LocationInChassis"),
    Hex(0x0B, 2, u"ChassisHandle"),
    Named(0x0D, Say.BoardType, Names::kBoardTypes),
};

// The type byte at 0x05 appears three times: as the whole number, as the name of its low seven
// bits, and for its lock flag. ChassisSku has size 2 so that both the count and the record size
// must be present.
constexpr Field kEnclosure[] = {
    Str(0x04, u"Manufacturer"),
    Dec(0x05, 1, u"Type"),
    NamedBits(0x05, 0, 7, Say.ChassisType, Names::kChassisTypes),
    Custom(0x05, 1, 0, ChassisLock),
    Str(0x06, u"Version"),
    Str(0x07, u"SerialNumber"),
    Str(0x08, u"AssetTag"),
    Named(0x09, Say.ChassisStatus, Names::kChassisStates, Say.BootupState),
    Named(0x0A, Say.ChassisStatus, Names::kChassisStates, Say.PowerSupplyState),
    Named(0x0B, Say.ChassisStatus, Names::kChassisStates, Say.ThermalState),
    Named(0x0C, Say.ChassisSecurity, Names::kChassisSecurity, Say.SecurityStatus),
    Raw(0x0D, 4, u"OemDefined", k2_3),
    Dec(0x11, 1, u"Height", k2_3),
    Dec(0x12, 1, u"NumberofPowerCords", k2_3),
    Custom(0x13, 2, 0, ChassisSku, k2_7),
};

// The two-byte family field at 0x28 has no row here, since PrintProcessorFamilyName reads it when
// the one at 0x06 points there.
constexpr Field kProcessor[] = {
    Str(0x04, u"SocketDesignation"),
    Named(0x05, Say.ProcessorType, Names::kProcessorTypes),
    Custom(0x06, 1, Say.ProcessorFamily, PrintProcessorFamilyName),
    Str(0x07, u"ProcessorManufacture"),
    Raw(0x08, 8, u"ProcessorId"),
    Str(0x10, u"ProcessorVersion"),
    Custom(0x11, 1, Say.Voltage, ProcessorVoltage),
    Dec(0x12, 2, u"ExternalClock"),
    Dec(0x14, 2, u"MaxSpeed"),
    Dec(0x16, 2, u"CurrentSpeed"),
    Custom(0x18, 1, Say.ProcessorStatus, ProcessorStatus),
    Named(0x19, Say.ProcessorUpgrade, Names::kProcessorUpgrades),
    Hex(0x1A, 2, u"L1CacheHandle"),
    Hex(0x1C, 2, u"L2CacheHandle"),
    Hex(0x1E, 2, u"L3CacheHandle"),
    Str(0x20, u"SerialNumber", k2_3),
    Str(0x21, u"AssetTag", k2_3),
    Str(0x22, u"PartNumber", k2_3),
    Dec(0x23, 1, u"CoreCount", k2_5),
    Dec(0x24, 1, u"EnabledCoreCount", k2_5),
    Dec(0x25, 1, u"ThreadCount", k2_5),
    Bits(0x26, 2, Say.ProcessorCharacteristics, Names::kProcessorCharacteristics, k2_5),
    Dec(0x2A, 2, u"CoreCount2", k3_0),
    Dec(0x2C, 2, u"EnabledCoreCount2", k3_0),
    Dec(0x2E, 2, u"ThreadCount2", k3_0),
};

// The byte at 0x0E is shown as the number of slots and then starts ControllerHandles, which also
// prints the error-correcting field behind the handle list, as that has no fixed offset.
constexpr Field kMemoryController[] = {
    Named(0x04, Say.ErrorDetecting, Names::kErrorDetectingMethods),
    Bits(0x05, 1, Say.ErrorCorrecting, Names::kErrorCorrectingCapabilities),
    Named(0x06, Say.Interleave, Names::kInterleaveSupport, Say.Supported),
    Named(0x07, Say.Interleave, Names::kInterleaveSupport, Say.Current),
    Custom(0x08, 1, 0, LargestModule),
    Bits(0x09, 2, Say.MemorySpeeds, Names::kMemorySpeeds),
    Bits(0x0B, 2, Say.ModuleMemoryType, Names::kModuleMemoryTypes),
    Bits(0x0D, 1, Say.RequiredVoltages, Names::kModuleVoltages),
    Dec(0x0E, 1, u"AssociatedMemorySlotNum"),
    Custom(0x0E, 1, 0, ControllerHandles),
};

constexpr Field kMemoryModule[] = {
    Str(0x04, u"SocketDesignation"),
    Custom(0x05, 1, Say.BankConnections, BankConnections),
    Dec(0x06, 1, u"CurrentSpeed"),
    Bits(0x07, 2, Say.ModuleMemoryType, Names::kModuleMemoryTypes),
    Custom(0x09, 1, Say.MemorySize, PrintModuleSize, kAny, Say.Installed),
    Custom(0x0A, 1, Say.MemorySize, PrintModuleSize, kAny, Say.Enabled),
    Bits(0x0B, 1, Say.ModuleErrorStatus, Names::kModuleErrorStatus),
};

constexpr Field kCache[] = {
    Str(0x04, u"SocketDesignation"),
    Custom(0x05, 2, Say.CacheConfiguration, CacheConfiguration),
    Hex(0x07, 2, u"MaximumCacheSize"),
    Hex(0x09, 2, u"InstalledSize"),
    Hex(0x0B, 2, u"SupportedSRAMType"),
    Hex(0x0D, 2, u"CurrentSRAMType"),
    Bits(0x0D, 1, Say.SramType, Names::kCacheSramTypes),
    Hex(0x0F, 1, u"CacheSpeed"),
    Named(0x10, Say.CacheErrorCorrection, Names::kCacheErrorCorrection),
    Named(0x11, Say.SystemCacheType, Names::kSystemCacheTypes),
    Named(0x12, Say.Associativity, Names::kCacheAssociativity),
    Hex(0x13, 4, u"MaximumCacheSize2", k3_1),
    Hex(0x17, 4, u"InstalledSize2", k3_1),
};

constexpr Field kPortConnector[] = {
    Str(0x04, u"InternalReferenceDesignator"),
    Named(0x05, Say.PortConnectorType, Names::kPortConnectorTypes, 0, u"Internal "),
    Str(0x06, u"ExternalReferenceDesignator"),
    Named(0x07, Say.PortConnectorType, Names::kPortConnectorTypes, Say.External),
    Named(0x08, Say.PortType, Names::kPortTypes),
};

constexpr Field kSlots[] = {
    Str(0x04, u"SlotDesignation"),
    Named(0x05, Say.SlotType, Names::kSlotTypes),
    Named(0x06, Say.SlotBusWidth, Names::kSlotBusWidths),
    Named(0x07, Say.SlotUsage, Names::kSlotUsage),
    Named(0x08, Say.SlotLength, Names::kSlotLengths),
    Named(0x05, Say.SlotType, Names::kSlotTypes),
    Custom(0x09, 2, Say.SlotId, SlotId),
    Bits(0x0B, 1, Say.SlotCharacteristics1, Names::kSlotCharacteristics1),
    Bits(0x0C, 1, Say.SlotCharacteristics2, Names::kSlotCharacteristics2),
    Hex(0x0D, 2, u"SegmentGroupNum", k2_6),
    Hex(0x0F, 1, u"BusNum", k2_6),
    Hex(0x10, 1, u"DevFuncNum", k2_6),
};

// Size 0 leaves the bounds to the printer, so a structure with no entries passes the row's test
// and prints nothing.
constexpr Field kOnboardDevices[] = {Custom(0x04, 0, 0, OnboardDevices)};

// Used for two types, OEM strings and system configuration options, which both hold just a count
// of strings.
constexpr Field kStrings[] = {Dec(0x04, 1, u"StringCount"), Custom(0x04, 1, 0, StringList)};

constexpr Field kLanguages[] = {
    Dec(0x04, 1, u"InstallableLanguages"),
    Dec(0x05, 1, u"Flags"),
    Raw(0x06, 15, u"Reserved"),
    Str(0x15, u"CurrentLanguages"),
};

constexpr Field kGroup[] = {Str(0x04, u"GroupName"), Custom(0x05, 0, 0, GroupItems)};

// LogArea stays last because it may print a long list of records. The two rows at 0x17 have size
// 0: the descriptors may be absent, and LogArea takes its fields from their fixed offsets and not
// from its own.
constexpr Field kEventLog[] = {
    Hex(kLogAreaLength, 2, u"LogAreaLength"),
    Hex(kLogHeaderStart, 2, u"LogHeaderStartOffset"),
    Hex(kLogDataStart, 2, u"LogDataStartOffset"),
    Custom(kAccessMethod, 1, Say.AccessMethod, AccessMethodName),
    Hex(kAccessAddress, 4, u"AccessMethodAddress"),
    Custom(0x0B, 1, Say.LogStatus, LogStatusBits),
    Hex(0x0C, 4, u"LogChangeToken"),
    Custom(kHeaderFormat, 1, Say.HeaderFormat, HeaderFormatName),
    Hex(kDescriptorCount, 1, u"NumberOfSupportedLogTypeDescriptors"),
    Hex(kDescriptorSize, 1, u"LengthOfLogTypeDescriptor"),
    Custom(0x17, 0, 0, LogDescriptors),
    Custom(0x17, 0, 0, LogArea),
};

constexpr Field kMemoryArray[] = {
    Named(0x04, Say.ArrayLocation, Names::kMemoryArrayLocations),
    Named(0x05, Say.ArrayUse, Names::kMemoryArrayUses),
    Named(0x06, Say.ArrayErrorCorrection, Names::kMemoryArrayErrorCorrection),
    Hex(0x07, 4, u"MaximumCapacity"),
    Hex(0x0B, 2, u"MemoryErrorInformationHandle"),
    Hex(0x0D, 2, u"NumberOfMemoryDevices"),
    Hex(0x0F, 8, u"ExtendedMaximumCapacity", k2_7),
};

constexpr Field kMemoryDevice[] = {
    Hex(0x04, 2, u"MemoryArrayHandle"),
    Hex(0x06, 2, u"MemoryErrorInformationHandle"),
    Dec(0x08, 2, u"TotalWidth"),
    Dec(0x0A, 2, u"DataWidth"),
    Dec(0x0C, 2, u"Size"),
    Named(0x0E, Say.FormFactor, Names::kMemoryFormFactors),
    Hex(0x0F, 1, u"DeviceSet"),
    Str(0x10, u"DeviceLocator"),
    Str(0x11, u"BankLocator"),
    Named(0x12, Say.DeviceType, Names::kMemoryDeviceTypes),
    Bits(0x13, 2, Say.TypeDetail, Names::kMemoryTypeDetails),
    Hex(0x15, 2, u"Speed"),
    Str(0x17, u"Manufacturer"),
    Str(0x18, u"SerialNumber"),
    Str(0x19, u"AssetTag"),
    Str(0x1A, u"PartNumber"),
    Hex(0x1B, 1, u"Attributes", k2_6),
    Dec(0x1C, 4, u"ExtendedSize", k2_7),
    Dec(0x20, 2, u"ConfiguredMemoryClockSpeed", k2_7),
    Dec(0x22, 2, u"MinimumVoltage", k2_8),
    Dec(0x24, 2, u"MaximumVoltage", k2_8),
    Dec(0x26, 2, u"ConfiguredVoltage", k2_8),
};

// The 32-bit and the 64-bit forms differ only in the size of their two addresses.
constexpr std::array<Field, 7> MemoryErrorFields(UINT8 AddressSize) {
  // With 4-byte addresses the second one is at 0x0F and the resolution at 0x13; with 8-byte ones
  // they are at 0x13 and 0x1B.
  return {
      Named(0x04, Say.ErrorType, Names::kMemoryErrorTypes),
      Named(0x05, Say.ErrorGranularity, Names::kMemoryErrorGranularity),
      Named(0x06, Say.ErrorOperation, Names::kMemoryErrorOperations),
      Hex(0x07, 4, u"VendorSyndrome"),
      Hex(0x0B, AddressSize, u"MemoryArrayErrorAddress"),
      Hex(static_cast<UINT16>(0x0B + AddressSize), AddressSize, u"DeviceErrorAddress"),
      Hex(static_cast<UINT16>(0x0B + 2 * AddressSize), 4, u"ErrorResolution"),
  };
}
constexpr auto kMemoryError32 = MemoryErrorFields(sizeof(UINT32));
constexpr auto kMemoryError64 = MemoryErrorFields(sizeof(UINT64));

constexpr Field kArrayMappedAddress[] = {
    Hex(0x04, 4, u"StartingAddress"),
    Hex(0x08, 4, u"EndingAddress"),
    Hex(0x0C, 2, u"MemoryArrayHandle"),
    Hex(0x0E, 1, u"PartitionWidth"),
    Hex(0x0F, 8, u"ExtendedStartingAddress", k2_7),
    Hex(0x17, 8, u"ExtendedEndingAddress", k2_7),
};

constexpr Field kDeviceMappedAddress[] = {
    Hex(0x04, 4, u"StartingAddress"),
    Hex(0x08, 4, u"EndingAddress"),
    Hex(0x0C, 2, u"MemoryDeviceHandle"),
    Hex(0x0E, 2, u"MemoryArrayMappedAddressHandle"),
    Hex(0x10, 1, u"PartitionRowPosition"),
    Hex(0x11, 1, u"InterleavePosition"),
    Hex(0x12, 1, u"InterleavedDataDepth"),
    Hex(0x13, 8, u"ExtendedStartingAddress", k2_7),
    Hex(0x1B, 8, u"ExtendedEndingAddress", k2_7),
};

constexpr Field kPointingDevice[] = {
    Named(0x04, Say.PointingType, Names::kPointingDeviceTypes),
    Named(0x05, Say.PointingInterface, Names::kPointingDeviceInterfaces),
    Dec(0x06, 1, u"NumberOfButtons"),
};

constexpr Field kBattery[] = {
    Str(0x04, u"Location"),
    Str(0x05, u"Manufacturer"),
    Str(0x06, u"ManufactureDate"),
    Str(0x07, u"SerialNumber"),
    Str(0x08, u"DeviceName"),
    Named(0x09, Say.Chemistry, Names::kBatteryChemistries),
    Hex(0x0A, 2, u"DeviceCapacity"),
    Hex(0x0C, 2, u"DesignVoltage"),
    Str(0x0E, u"SBDSVersionNumber"),
    Hex(0x0F, 1, u"MaximumErrorInBatteryData"),
    Hex(0x10, 2, u"SBDSSerialNumber"),
    Custom(0x12, 2, Say.SbdsDate, SbdsDate),
    Str(0x14, u"SBDSDeviceChemistry"),
    Hex(0x15, 1, u"DesignCapacityMultiplier"),
    Hex(0x16, 4, u"OEMSpecific"),
};

constexpr Field kSystemReset[] = {
    Custom(0x04, 1, Say.ResetCapabilities, ResetCapabilities),
    Hex(0x05, 2, u"ResetCount"),
    Hex(0x07, 2, u"ResetLimit"),
    Hex(0x09, 2, u"TimerInterval"),
    Hex(0x0B, 2, u"Timeout"),
};

constexpr Field kHardwareSecurity[] = {Custom(0x04, 1, Say.SecuritySettings, HardwareSecurity)};

constexpr Field kPowerControls[] = {
    Hex(0x04, 1, u"NextScheduledPowerOnMonth"),  Hex(0x05, 1, u"NextScheduledPowerOnDayOfMonth"),
    Hex(0x06, 1, u"NextScheduledPowerOnHour"),   Hex(0x07, 1, u"NextScheduledPowerOnMinute"),
    Hex(0x08, 1, u"NextScheduledPowerOnSecond"),
};

// The three kinds of probe differ only in their labels.
constexpr std::array<Field, 10> ProbeFields(EFI_STRING_ID StatusLabel, EFI_STRING_ID LocationLabel) {
  // Status and location share the byte at 0x05, with the status in the top three bits.
  // CoolingDevice splits its byte the same way and uses the same state names.
  return {
      Str(0x04, u"Description"),
      NamedBits(0x05, 5, 3, StatusLabel, Names::kProbeStates),
      NamedBits(0x05, 0, 5, LocationLabel, Names::kProbeLocations),
      Hex(0x06, 2, u"MaximumValue"),
      Hex(0x08, 2, u"MinimumValue"),
      Hex(0x0A, 2, u"Resolution"),
      Hex(0x0C, 2, u"Tolerance"),
      Hex(0x0E, 2, u"Accuracy"),
      Hex(0x10, 4, u"OEMDefined"),
      Hex(0x14, 2, u"NominalValue"),
  };
}
constexpr auto kVoltageProbe = ProbeFields(Say.VoltageStatus, Say.VoltageLocation);
// A temperature probe names its location under the label of a voltage probe, whose locations it shares.
constexpr auto kTemperatureProbe = ProbeFields(Say.TemperatureStatus, Say.VoltageLocation);
constexpr auto kCurrentProbe = ProbeFields(Say.CurrentStatus, Say.CurrentLocation);

constexpr Field kCoolingDevice[] = {
    Hex(0x04, 2, u"TemperatureProbeHandle"),
    NamedBits(0x06, 0, 5, Say.CoolingType, Names::kCoolingDeviceTypes),
    NamedBits(0x06, 5, 3, Say.CoolingStatus, Names::kProbeStates),
    Hex(0x07, 1, u"CoolingUnitGroup"),
    Hex(0x08, 4, u"OEMDefined"),
    Hex(0x0C, 2, u"NominalSpeed"),
    Str(0x0E, u"Description", k2_7),
};

constexpr Field kRemoteAccess[] = {Str(0x04, u"ManufacturerName"), Custom(0x05, 1, Say.Connections, Connections)};

// Only a fixed line is printed for this type, so none of its own fields are read.
constexpr Field kBootIntegrity[] = {Custom(0x00, 0, 0, Line<&DecoderMessages::BisEntry>)};

constexpr Field kBootInformation[] = {Raw(0x04, 6, u"Reserved"), Custom(0x0A, 1, Say.BootStatus, BootStatus)};

constexpr Field kManagementDevice[] = {
    Str(0x04, u"Description"),
    Named(0x05, Say.ManagementDeviceType, Names::kManagementDeviceTypes),
    Hex(0x06, 4, u"Address"),
    Named(0x0A, Say.ManagementAddressType, Names::kManagementAddressTypes),
};

constexpr Field kManagementComponent[] = {
    Str(0x04, u"Description"),
    Hex(0x05, 2, u"ManagementDeviceHandle"),
    Hex(0x07, 2, u"ComponentHandle"),
    Hex(0x09, 2, u"ThresholdHandle"),
};

constexpr Field kThresholds[] = {
    Hex(0x04, 2, u"LowerThresholdNonCritical"),    Hex(0x06, 2, u"UpperThresholdNonCritical"),
    Hex(0x08, 2, u"LowerThresholdCritical"),       Hex(0x0A, 2, u"UpperThresholdCritical"),
    Hex(0x0C, 2, u"LowerThresholdNonRecoverable"), Hex(0x0E, 2, u"UpperThresholdNonRecoverable"),
};

// The device count at 0x06 is shown as a number and then read again by ChannelDevices as the head
// of its list.
constexpr Field kMemoryChannel[] = {
    Named(0x04, Say.ChannelType, Names::kMemoryChannelTypes),
    Hex(0x05, 1, u"MaximumChannelLoad"),
    Hex(0x06, 1, u"MemoryDeviceCount"),
    Custom(0x06, 1, 0, ChannelDevices),
};

constexpr Field kIpmiDevice[] = {
    Named(0x04, Say.BmcInterface, Names::kBmcInterfaceTypes),
    Hex(0x05, 1, u"IPMISpecificationRevision"),
    Hex(0x06, 1, u"I2CSlaveAddress"),
    Hex(0x07, 1, u"NVStorageDeviceAddress"),
    Hex(0x08, 8, u"BaseAddress"),
};

constexpr Field kPowerSupply[] = {
    Hex(0x04, 1, u"PowerUnitGroup"),
    Str(0x05, u"Location"),
    Str(0x06, u"DeviceName"),
    Str(0x07, u"Manufacturer"),
    Str(0x08, u"SerialNumber"),
    Str(0x09, u"AssetTagNumber"),
    Str(0x0A, u"ModelPartNumber"),
    Str(0x0B, u"RevisionLevel"),
    Hex(0x0C, 2, u"MaxPowerCapacity"),
    Custom(0x0E, 2, Say.SupplyCharacteristics, SupplyCharacteristics),
    Hex(0x10, 2, u"InputVoltageProbeHandle"),
    Hex(0x12, 2, u"CoolingDeviceHandle"),
    Hex(0x14, 2, u"InputCurrentProbeHandle"),
};

// The count is printed by the first row, and AdditionalEntries starts from the same byte to walk
// the entries behind it.
constexpr Field kAdditionalInformation[] = {
    Hex(0x04, 1, u"NumberOfAdditionalInformationEntries"),
    Custom(0x04, 1, 0, AdditionalEntries),
};

constexpr Field kOnboardDevicesExtended[] = {
    Str(0x04, u"ReferenceDesignation"),
    Custom(0x05, 1, 0, DeviceEnabled),
    NamedBits(0x05, 0, 7, Say.OnboardDeviceType, Names::kOnboardDeviceTypes),
    Hex(0x06, 1, u"DeviceTypeInstance"),
    Hex(0x07, 2, u"SegmentGroupNum"),
    Hex(0x09, 1, u"BusNum"),
    Hex(0x0A, 1, u"DevFuncNum"),
};

constexpr Field kHostInterface[] = {Named(0x04, Say.HostInterface, Names::kHostInterfaceTypes)};

constexpr Field kTpmDevice[] = {
    Raw(0x04, 4, u"VendorID"),
    Hex(0x08, 1, u"MajorSpecVersion"),
    Hex(0x09, 1, u"MinorSpecVersion"),
    Hex(0x0A, 4, u"FirmwareVersion1"),
    Hex(0x0E, 4, u"FirmwareVersion2"),
    Str(0x12, u"Description"),
    Custom(0x13, 8, Say.TpmCharacteristics, TpmCharacteristics),
    Hex(0x1B, 4, u"OemDefined"),
};

constexpr Field kInactive[] = {Custom(0x00, 0, 0, Line<&DecoderMessages::Inactive>)};
constexpr Field kEndOfTable[] = {Custom(0x00, 0, 0, Line<&DecoderMessages::EndOfTable>)};

// The position is the structure type, from 0 for kBios to 43 for kTpmDevice, so the order can't
// change and a type can't be left out. This is why kStrings stands twice, for 11 and 12, and why
// the 64-bit memory error is at 33, far from the 32-bit one at 18.
constexpr std::span<const Field> kLayouts[] = {
    kBios,
    kSystem,
    kBaseboard,
    kEnclosure,
    kProcessor,
    kMemoryController,
    kMemoryModule,
    kCache,
    kPortConnector,
    kSlots,
    kOnboardDevices,
    kStrings,
    kStrings,
    kLanguages,
    kGroup,
    kEventLog,
    kMemoryArray,
    kMemoryDevice,
    kMemoryError32,
    kArrayMappedAddress,
    kDeviceMappedAddress,
    kPointingDevice,
    kBattery,
    kSystemReset,
    kHardwareSecurity,
    kPowerControls,
    kVoltageProbe,
    kCoolingDevice,
    kTemperatureProbe,
    kCurrentProbe,
    kRemoteAccess,
    kBootIntegrity,
    kBootInformation,
    kMemoryError64,
    kManagementDevice,
    kManagementComponent,
    kThresholds,
    kMemoryChannel,
    kIpmiDevice,
    kPowerSupply,
    kAdditionalInformation,
    kOnboardDevicesExtended,
    kHostInterface,
    kTpmDevice,
};

// The two types at the top of the range are far from the others, so they are handled apart instead
// of padding the table. An empty span means that the type has no layout, and the caller reports it
// as undefined.
std::span<const Field> LayoutOf(SMBIOS_TYPE Type) {
  constexpr SMBIOS_TYPE kInactiveType = 126;
  if (Type < std::size(kLayouts))
    return kLayouts[Type];
  if (Type == kInactiveType)
    return kInactive;
  if (Type == SMBIOS_TYPE_END_OF_TABLE)
    return kEndOfTable;
  return {};
}

}  // namespace

// Prints the header lines, then the rows of the layout in table order. SHOW_NONE prints nothing
// and SHOW_OUTLINE stops after the header; both return success.
EFI_STATUS DecodeSmbiosStructure(EFI_HII_HANDLE Package, const SmbiosStructure& Structure, ShowLevel Level,
                                 SmbiosVersion Version) {
  const Decoding D{Package, Structure, Level, Version};
  const SMBIOS_STRUCTURE& Header = Structure.Header();
  if (Level == SHOW_NONE)
    return EFI_SUCCESS;
  D.Print(Say.StructureType);
  PrintValueName(Names::kStructureTypes, Header.Type);
  D.Print(Say.FormattedLength, Header.Length);
  D.Print(Say.Handle, Header.Handle);
  if (Level == SHOW_OUTLINE)
    return EFI_SUCCESS;

  const std::span<const Field> Layout = LayoutOf(Header.Type);
  // A type without a layout is reported in the output but is not an error, so a caller going
  // through a whole table can carry on.
  if (Layout.empty()) {
    D.Print(Say.UndefinedType);
    return EFI_SUCCESS;
  }
  EFI_STATUS Status = EFI_SUCCESS;
  // An error doesn't stop the loop: the remaining fields are still printed, and the last error is
  // returned. With the printers in these layouts it can only come from LogArea.
  for (const Field& Row : Layout)
    if (const EFI_STATUS Printed = PrintField(D, Row); EFI_ERROR(Printed))
      Status = Printed;
  return Status;
}
