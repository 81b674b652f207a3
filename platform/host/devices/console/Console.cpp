// The machine's console: a terminal on a serial port, entered in the system table and the console variables.
#include "platform/host/devices/console/Console.h"

#include <cstring>

#include "lib/base/Result.h"

namespace {

constexpr UINT32 kSerialPort = EISA_PNP_ID(0x0501);
constexpr UINT32 kVolatile = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kLasting = kVolatile | EFI_VARIABLE_NON_VOLATILE;

constexpr struct {
  const CHAR16* Name;
  UINT32 Attributes;
} kConsoleVariables[] = {
    {u"ConIn", kLasting},     {u"ConOut", kLasting},     {u"ErrOut", kLasting},
    {u"ConInDev", kVolatile}, {u"ConOutDev", kVolatile}, {u"ErrOutDev", kVolatile},
};

std::string ReadGlobalVariable(EFI_RUNTIME_SERVICES& Runtime, const CHAR16* Name) {
  UINTN Size = 0;
  if (Runtime.GetVariable(Name, &EFI_GLOBAL_VARIABLE, nullptr, &Size, nullptr) != EFI_BUFFER_TOO_SMALL)
    return {};
  std::string Value(Size, 0);
  Runtime.GetVariable(Name, &EFI_GLOBAL_VARIABLE, nullptr, &Size, Value.data());
  return Value;
}

// Reads a node of the given kind off the front of Bytes, if one is there.
template <typename Node>
void TakeNode(std::string_view& Bytes, Node& Taken) {
  if (Bytes.size() < sizeof Taken || std::memcmp(Bytes.data(), &Taken.Header, sizeof Taken.Header) != 0)
    return;
  std::memcpy(&Taken, Bytes.data(), sizeof Taken);
  Bytes.remove_prefix(sizeof Taken);
}

}  // namespace

Console::Console(Terminal& Terminal)
    : mTerminal(Terminal),
      mOutput(Terminal),
      mInput(Terminal),
      mPort(mOutput),
      mPortPath(HardwarePath(kSerialPortPciDevice, 0) / ACPI_HID_DEVICE_PATH{.HID = kSerialPort}),
      mTerminalPath(mPortPath) {
  Terminal.OnPowerOn();
}

EFI_STATUS Console::Attach(EFI_SYSTEM_TABLE& System) {
  EFI_RUNTIME_SERVICES& Runtime = *System.RuntimeServices;
  ChoosePaths(ReadGlobalVariable(Runtime, u"ConOut"));
  TRY(mInput.Start(System));

  EFI_HANDLE PortHandle = nullptr;
  EFI_HANDLE Handle = nullptr;
  TRY(mPortPath.Install<EFI_SERIAL_IO_PROTOCOL>(*System.BootServices, PortHandle, &mPort));
  TRY((mTerminalPath
           .Install<EFI_SIMPLE_TEXT_INPUT_PROTOCOL, EFI_SIMPLE_TEXT_INPUT_EX_PROTOCOL, EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL>(
               *System.BootServices, Handle, &mInput, &mInput, &mOutput)));
  System.ConsoleInHandle = System.ConsoleOutHandle = System.StandardErrorHandle = Handle;
  System.ConIn = &mInput;
  System.ConOut = System.StdErr = &mOutput;

  // The console works without its variables, so a store that is full or read-only does not stop the machine.
  const std::string_view Path = mTerminalPath.Bytes();
  for (const auto& [Name, Attributes] : kConsoleVariables) {
    if (ReadGlobalVariable(Runtime, Name).empty())
      Runtime.SetVariable(Name, &EFI_GLOBAL_VARIABLE, Attributes, Path.size(), Path.data());
  }
  return EFI_SUCCESS;
}

// The line settings and the terminal type are those that the user has stored for this port.
void Console::ChoosePaths(std::string_view StoredConsoles) {
  UART_DEVICE_PATH Settings = mPort.Node();
  MSG_VENDOR_DEVICE_PATH Type{.Guid = EFI_VT_UTF8_GUID};
  if (const size_t Start = StoredConsoles.find(mPortPath.Nodes()); Start != StoredConsoles.npos) {
    StoredConsoles.remove_prefix(Start + mPortPath.Nodes().size());
    TakeNode(StoredConsoles, Settings);
    TakeNode(StoredConsoles, Type);
  }
  mPort.Adopt(Settings);
  mPortPath = mPortPath / mPort.Node();
  mTerminalPath = mPortPath / Type;
}

// The machine is about to sleep.
void Console::AddDescriptors(std::vector<pollfd>& Descriptors) {
  mTerminal.Flush();
  if (const auto Descriptor = mTerminal.InputDescriptor())
    Descriptors.push_back({*Descriptor, POLLIN, 0});
}

void Console::Poll() {
  mTerminal.Flush();
  mInput.Poll();
}
