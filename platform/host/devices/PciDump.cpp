// Reading a dump, and serving it as configuration space. Bytes that the dump leaves out read as 0, as an extended space
// reads on a function that has none; a function that is not there reads as all ones.
#include "platform/host/devices/PciDump.h"

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "platform/host/HostFile.h"

namespace {

constexpr UINTN kLeastBytes = 64;  // the header that every function has
constexpr UINTN kBytesPerLine = 16;
constexpr UINT8 kLastBus = 0xFF;

// Hexadecimal digits up to the first that is not one; nullopt when there is none.
std::optional<UINT64> TakeHex(std::string_view& Rest) {
  UINT64 Value = 0;
  const auto [End, Error] = std::from_chars(Rest.data(), Rest.data() + Rest.size(), Value, 16);
  // On failure, which includes a number too large for 64 bits, Rest is left as it was.
  if (Error != std::errc() || End == Rest.data())
    return std::nullopt;
  Rest.remove_prefix(End - Rest.data());
  return Value;
}

// Consumes the character only if it is there, so a chain of conditions can try one after another.
bool Take(std::string_view& Rest, char Wanted) {
  if (!Rest.starts_with(Wanted))
    return false;
  Rest.remove_prefix(1);
  return true;
}

struct Slot {
  UINT32 Segment = 0;
  UINT64 Bus, Device, Function;
};

// "[segment:]bus:device.function", then a blank and the device's description, or nothing.
std::optional<Slot> SlotOf(std::string_view Line) {
  UINT64 Numbers[3];
  UINTN Count = 0;
  // Collects two or three numbers separated by colons; a fourth is refused. "0000:00:1f.3" gives
  // 0, 0 and 0x1F here and then function 3, while "00:1f.3" gives two numbers and means segment 0.
  do {
    const std::optional<UINT64> Number = Count < std::size(Numbers) ? TakeHex(Line) : std::nullopt;
    if (!Number)
      return std::nullopt;
    Numbers[Count++] = *Number;
  } while (Take(Line, ':'));
  const std::optional<UINT64> Function = Take(Line, '.') ? TakeHex(Line) : std::nullopt;
  if (Count < 2 || !Function || !(Line.empty() || Line.starts_with(' ')))
    return std::nullopt;
  if (Count == 2)
    return Slot{0, Numbers[0], Numbers[1], *Function};
  // Checked before the cast, which would otherwise cut a longer segment down to a different one.
  if (Numbers[0] > MAX_UINT32)
    return std::nullopt;
  return Slot{static_cast<UINT32>(Numbers[0]), Numbers[1], Numbers[2], *Function};
}

}  // namespace

class PciDump::Bridge final : public PciRootBridge {
 public:
  static constexpr PciWindow kBuses{ACPI_ADDRESS_SPACE_TYPE_BUS, 0, kLastBus};

  Bridge(UINT32 Segment, std::map<UINT64, FunctionBytes>& Functions)
      : PciRootBridge(Segment, {&kBuses, 1}), mFunctions(Functions) {}

 private:
  UINT64 LoadConfiguration(UINT64 Offset, UINTN Size) override {
    // Clearing the low 12 bits gives the function's place, which is the key in the map: offset
    // 0xFB010 is looked up as 0xFB000, and byte 0x10 is read. This needs kPciFunctionSpace to be a
    // power of two, and an access to stay within one function.
    const auto Found = mFunctions.find(Offset & -UINT64{kPciFunctionSpace});
    // All ones in the width of the access: for 2 bytes the shift is 48 and leaves 0xFFFF.
    if (Found == mFunctions.end())
      return MAX_UINT64 >> (sizeof(UINT64) - Size) * 8;
    UINT64 Value = 0;
    std::memcpy(&Value, &Found->second[Offset % kPciFunctionSpace], Size);
    return Value;
  }

  // Every byte of a function can be written, even those that are fixed in a real one, and later
  // reads return the new value. Writes to an absent function are dropped.
  void StoreConfiguration(UINT64 Offset, UINTN Size, UINT64 Value) override {
    if (const auto Found = mFunctions.find(Offset & -UINT64{kPciFunctionSpace}); Found != mFunctions.end())
      std::memcpy(&Found->second[Offset % kPciFunctionSpace], &Value, Size);
  }

  // Belongs to the PciDump, which must outlive the bridge.
  std::map<UINT64, FunctionBytes>& mFunctions;
};

PciDump::PciDump(std::string_view Listing, const std::string& Source) {
  // Current is the function whose bytes are being read, and Given is how many it has so far, which
  // is also the offset that its next line must name.
  FunctionBytes* Current = nullptr;
  UINTN Given = 0, LineNumber = 0;
  // Always throws, so the code after a complaint can rely on the condition that was checked.
  const auto Complain = [&](const std::string& What) {
    throw std::runtime_error(Source + ":" + std::to_string(LineNumber) + ": " + What);
  };
  const auto Finish = [&] {
    if (Current != nullptr && Given < kLeastBytes)
      Complain("a function needs at least its first 64 bytes");
  };

  while (!Listing.empty()) {
    ++LineNumber;
    std::string_view Line = Listing.substr(0, Listing.find('\n'));
    // The minimum covers a last line without a newline, where the line's size plus 1 would be more
    // than is left.
    Listing.remove_prefix(std::min(Listing.size(), Line.size() + 1));
    if (Line.ends_with('\r'))
      Line.remove_suffix(1);
    if (Line.find_first_not_of(" \t") == Line.npos)
      continue;

    std::string_view Rest = Line;
    // A function such as "00:1f.3" also starts with digits and a colon, but only in a line of
    // bytes does a blank or the end follow. Rest is a copy, so SlotOf still gets the whole line.
    if (const auto Offset = TakeHex(Rest); Offset && Take(Rest, ':') && (Rest.empty() || Rest.starts_with(' '))) {
      if (Current == nullptr)
        Complain("bytes before the first function");
      if (*Offset != Given)
        Complain("the bytes of a function go in order from offset 0");
      for (; Take(Rest, ' ');) {
        // The checks below refuse digits that run together, such as "8680", as well as a byte
        // beyond the function's space.
        const std::optional<UINT64> Byte = Rest.size() >= 2 ? TakeHex(Rest) : std::nullopt;
        if (!Byte || *Byte > MAX_UINT8 || Given >= Current->size())
          Complain("a byte is two hexadecimal digits, and a function has 4096 of them");
        (*Current)[Given++] = static_cast<UINT8>(*Byte);
      }
      // Given is a multiple of 16 when a line starts, so a line of 15 bytes leaves a remainder and
      // is refused.
      if (!Rest.empty() || Given % kBytesPerLine != 0)
        Complain("a line holds 16 bytes");
      continue;
    }

    const std::optional<Slot> Found = SlotOf(Line);
    if (!Found)
      Complain("neither a function such as 00:1f.3 nor its bytes such as 00: 86 80");
    // This must precede PciSpaceOffset, since a number out of range could otherwise land in the
    // place of another function.
    if (Found->Bus > kLastBus || Found->Device > kPciLastDevice || Found->Function > kPciLastFunction)
      Complain("no such bus, device or function");
    // Checks the previous function before Current and Given turn to the new one.
    Finish();
    const UINT64 Place = PciSpaceOffset(Found->Bus, Found->Device, Found->Function);
    const auto [Made, IsNew] = mSegments[Found->Segment].try_emplace(Place);
    if (!IsNew)
      Complain("the function is there twice");
    // The pointer stays valid while more functions are added, because a map doesn't move its
    // elements.
    Current = &Made->second;
    Current->fill(0);
    Given = 0;
  }
  // The last function has no successor whose line would trigger the check.
  Finish();
  if (mSegments.empty())
    throw std::runtime_error(Source + " holds no PCI function");
}

std::unique_ptr<PciDump> PciDump::FromFile(const std::string& DumpFile) {
  return std::make_unique<PciDump>(ReadHostFile(DumpFile), DumpFile);
}

// Defined here, where Bridge is complete, as destroying the bridges requires.
PciDump::~PciDump() = default;

EFI_STATUS PciDump::Attach(EFI_SYSTEM_TABLE& System) {
  for (auto& [Segment, Functions] : mSegments) {
    // The bridge works directly on the functions in mSegments, so what is written through it
    // changes the dump's copy in memory and not the file.
    mBridges.push_back(std::make_unique<Bridge>(Segment, Functions));
    TRY(mBridges.back()->Install(*System.BootServices));
  }
  return EFI_SUCCESS;
}
