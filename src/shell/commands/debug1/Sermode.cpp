// sermode checks every new setting before it touches the port, so a typing error never leaves it half set.
#include "shell/commands/debug1/Sermode.h"

#include "shell/library/Handles.h"
#include "uefi/protocol/SerialIo.h"

namespace {

constexpr TextView kParityLetters = u"DNEOMS";  // In the order of EFI_PARITY_TYPE.
constexpr const CHAR16* kStopBitNames[] = {u"Default", u"1", u"1.5", u"2"};

struct LineSettings {
  UINT64 BaudRate;
  EFI_PARITY_TYPE Parity;
  UINT8 DataBits;
  EFI_STOP_BITS_TYPE StopBits;
};

struct SerialPort {
  EFI_HANDLE Handle;
  UINTN Index;
};

CHAR16 ParityLetter(EFI_PARITY_TYPE Parity) { return Parity < kParityLetters.size() ? kParityLetters[Parity] : u'U'; }

const CHAR16* StopBitName(EFI_STOP_BITS_TYPE StopBits) {
  return StopBits < std::size(kStopBitNames) ? kStopBitNames[StopBits] : u"Unknown";
}

Result<UINTN> ReadHandleIndex(const Invocation& Call) { return Call.Number(Call[1], kHexadecimal); }

Result<LineSettings> ReadSettings(const Invocation& Call) {
  LineSettings New{};
  New.BaudRate = ParseUintnText(BoundedView(Call[2]));

  const TextView Parity = BoundedView(Call[3]);
  const UINTN Letter = Parity.size() == 1 ? kParityLetters.find(ToUpper(Parity[0])) : TextView::npos;
  if (Letter == TextView::npos)
    return Call.InvalidArgument(Call[3]);
  New.Parity = static_cast<EFI_PARITY_TYPE>(Letter);

  const UINTN DataBits = ParseUintnText(BoundedView(Call[4]));
  if (DataBits != 4 && DataBits != 7 && DataBits != 8)
    return Call.InvalidArgument(Call[4]);
  New.DataBits = static_cast<UINT8>(DataBits);

  // One and a half is typed as 15.
  switch (ParseUintnText(BoundedView(Call[5]))) {
    case 0: New.StopBits = DefaultStopBits; break;
    case 1: New.StopBits = OneStopBit; break;
    case 2: New.StopBits = TwoStopBits; break;
    case 15: New.StopBits = OneFiveStopBits; break;
    default: return Call.InvalidArgument(Call[5]);
  }
  return New;
}

SHELL_STATUS ShowPorts(const Invocation& Call, std::optional<UINTN> Wanted) {
  const HandleList Handles = ListHandlesWithProtocol(&EFI_SERIAL_IO_PROTOCOL::Guid);
  if (Handles.empty())
    return Call.Fail(SHELL_INVALID_PARAMETER, SermodeText.NoPorts);
  bool Shown = false;
  for (const EFI_HANDLE Handle : Handles) {
    const UINTN Index = LookupIndexOfHandle(Handle);
    if (Wanted && Index != *Wanted)
      continue;
    const auto Serial = HandleProtocol<EFI_SERIAL_IO_PROTOCOL>(Handle);
    if (!Serial)
      return Call.Fail(SHELL_NOT_FOUND, SermodeText.NoPorts);
    const SERIAL_IO_MODE& Mode = *(*Serial)->Mode;
    Call.Print(SermodeText.Port, Index, Handle, Mode.BaudRate, ParityLetter(Mode.Parity), Mode.DataBits,
               StopBitName(Mode.StopBits));
    Shown = true;
  }
  return Shown ? SHELL_SUCCESS : Call.Fail(SHELL_NOT_FOUND, SermodeText.NotFound);
}

SHELL_STATUS SetPort(const Invocation& Call, UINTN Index, const LineSettings& New) {
  const HandleList Handles = ListHandlesWithProtocol(&EFI_SERIAL_IO_PROTOCOL::Guid);
  if (Handles.empty())
    return Call.Fail(SHELL_INVALID_PARAMETER, SermodeText.NoPorts);
  const EFI_HANDLE Handle = LookupHandleByIndex(Index);
  EFI_SERIAL_IO_PROTOCOL* const Port = Handle != nullptr && std::ranges::find(Handles, Handle) != Handles.end()
                                           ? HandleProtocol<EFI_SERIAL_IO_PROTOCOL>(Handle).value_or(nullptr)
                                           : nullptr;
  if (Port == nullptr)
    return Call.Fail(SHELL_INVALID_PARAMETER, SermodeText.NotSerial, Index);

  switch (Port->SetAttributes(Port, New.BaudRate, Port->Mode->ReceiveFifoDepth, Port->Mode->Timeout, New.Parity,
                              New.DataBits, New.StopBits)) {
    case EFI_SUCCESS: Call.Print(SermodeText.Set, Index); return SHELL_SUCCESS;
    case EFI_INVALID_PARAMETER: return Call.Fail(SHELL_UNSUPPORTED, SermodeText.Unsupported, Index);
    case EFI_DEVICE_ERROR: return Call.Fail(SHELL_ACCESS_DENIED, SermodeText.DeviceError, Index);
    default: return Call.Fail(SHELL_ACCESS_DENIED, SermodeText.SetFailed, Index);
  }
}

}  // namespace

SHELL_STATUS CmdSermode(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"sermode", EmptyOptionTable, {.Most = 5});
  if (!Call)
    return Call.Status();
  if (Call.Count() > 1 && Call.Count() < 5)
    return Call.TooFew();

  if (Call.Count() == 0)
    return ShowPorts(Call, std::nullopt);
  const UINTN Index = TRY(ReadHandleIndex(Call));
  if (Call.Count() == 1)
    return ShowPorts(Call, Index);
  const LineSettings New = TRY(ReadSettings(Call));
  return SetPort(Call, Index, New);
}
