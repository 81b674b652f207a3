// sermode and setvar.
#include "lib/base/Protocol.h"
#include "lib/base/Variable.h"
#include "tests/support/Hex.h"
#include "tests/support/shell/CommandTest.h"
#include "uefi/protocol/SerialIo.h"

namespace {

// A port that takes what it is set to when its Answer is EFI_SUCCESS.
struct SerialPort : EFI_SERIAL_IO_PROTOCOL {
  // Mode points at this object's own Settings, so what the command reads through the protocol is
  // what SetAttributes stored last. A copy would still point at the first object's Settings.
  SerialPort() : EFI_SERIAL_IO_PROTOCOL{.Revision = EFI_SERIAL_IO_PROTOCOL_REVISION, .Mode = &Settings} {
    // A lambda without captures converts to the plain function pointer the protocol wants. The
    // port therefore comes in through This, which has to be the base of a SerialPort for the cast
    // to hold.
    SetAttributes = [](EFI_SERIAL_IO_PROTOCOL* This, UINT64 BaudRate, UINT32 FifoDepth, UINT32 Timeout,
                       EFI_PARITY_TYPE Parity, UINT8 DataBits, EFI_STOP_BITS_TYPE StopBits) {
      auto& Port = *static_cast<SerialPort*>(This);
      // Counted before Answer is looked at, so a refused call counts as well.
      ++Port.Calls;
      // Any other Answer leaves Settings as they were. SERIAL_IO_MODE lists Timeout before
      // BaudRate and DataBits before Parity, unlike the parameters above, so the values are put in
      // the structure's order.
      if (Port.Answer == EFI_SUCCESS)
        Port.Settings = {0, Timeout, BaudRate, FifoDepth, DataBits, Parity, StopBits};
      return Port.Answer;
    };
  }
  SERIAL_IO_MODE Settings{0, 1'000'000, 9600, 16, 8, NoParity, OneStopBit};
  EFI_STATUS Answer = EFI_SUCCESS;
  int Calls = 0;
};

// Finds the index under which the Shell lists a port and builds the texts that sermode prints
// around it.
struct Sermode : CommandTest {
  // The Shell hands out a handle's number when it first lists the handle.
  std::string IndexOf(EFI_HANDLE Handle) {
    const std::string Listing = Shell("sermode");
    // The index stands directly before the address in a row, so everything from the start of that
    // row up to the address is the index: "1A(07E4F018) - (...)" would give "1A". On the first row
    // there is no newline before it, and the text is taken from 0.
    const size_t Line = Listing.find(Address(Handle));
    EXPECT_NE(Line, std::string::npos) << Listing;
    const size_t Start = Listing.rfind('\n', Line);
    return Listing.substr(Start == std::string::npos ? 0 : Start + 1,
                          Line - (Start == std::string::npos ? 0 : Start + 1));
  }
  static std::string Address(EFI_HANDLE Handle) {
    char Text[16];
    // The cast keeps the low 32 bits of the pointer, as at least eight hexadecimal digits. With
    // the parentheses and the NUL that is 11 of the 16 bytes.
    std::snprintf(Text, sizeof Text, "(%08x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(Handle)));
    return Text;
  }
  static std::string TwoDigits(const std::string& Index) {
    // "7" becomes "07", while "1A" and "100" stay as they are. The min keeps the unsigned
    // subtraction from wrapping for an index longer than two digits.
    return std::string(2 - std::min<size_t>(2, Index.size()), '0') + Index;
  }
  // Takes the first handle that has the protocol, so there must be at least one.
  static EFI_HANDLE MachinePort() { return LocateHandles(EFI_SERIAL_IO_PROTOCOL::Guid).value()[0]; }
};

// Sets a mode and then reads it back through a second command, so both the parsing and the port's
// own mode are tested.
TEST_F(Sermode, ShowsAndSetsThePortOfTheConsole) {
  const EFI_HANDLE Handle = MachinePort();
  const std::string Index = IndexOf(Handle);
  const std::string Set = "Mode set on handle " + TwoDigits(Index) + " successfully.\n";
  const auto Shown = [&](std::string_view Settings) {
    return Index + Address(Handle) + " - (" + std::string(Settings) + ")\n";
  };
  Expect({{"sermode " + Index, Shown("115200, N, 8, 1")}});

  // Typed holds baud rate, parity, data bits and stop bits. Letters work in either case, and 15
  // means 1.5 stop bits. The zeros and the letter d ask for defaults: baud rate 0 reads back as
  // 115200, parity d as N, and stop bits 0 as 1.
  const struct {
    const char* Typed;
    const char* Shown;
  } Cases[] = {{"300 e 7 15", "300, E, 7, 1.5"},
               {"1200 O 8 2", "1200, O, 8, 2"},
               {"9600 m 8 1", "9600, M, 8, 1"},
               {"9600 S 8 0", "9600, S, 8, 1"},
               {"0 d 8 1", "115200, N, 8, 1"}};
  for (const auto& [Typed, Settings] : Cases) {
    EXPECT_EQ(Shell("sermode " + Index + " " + Typed), Set) << Typed;
    EXPECT_EQ(Shell("sermode " + Index), Shown(Settings)) << Typed;
  }
  // A 16550 has no 4-bit characters, so the port itself refuses them.
  Expect({{"sermode " + Index + " 9600 n 4 1",
           "sermode: One or more of the new settings is not supported on handle " + TwoDigits(Index) + ".\n",
           SHELL_UNSUPPORTED}});
}

TEST_F(Sermode, ChecksEverySettingBeforeItSetsOne) {
  SerialPort& Port = Keep<SerialPort>();
  const EFI_HANDLE Handle = Install<EFI_SERIAL_IO_PROTOCOL>(&Port);
  const std::string Index = IndexOf(Handle);
  // The same unknown handle gives two answers: asking for its mode ends in SHELL_NOT_FOUND,
  // setting it in SHELL_INVALID_PARAMETER. "zz" fails earlier, because it is no number at all.
  Expect({
      {"sermode " + Index + " 9600 X 8 1", "sermode: Invalid argument - 'X'\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600 NN 8 1", "sermode: Invalid argument - 'NN'\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600 N 5 1", "sermode: Invalid argument - '5'\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600 N 8 3", "sermode: Invalid argument - '3'\n", SHELL_INVALID_PARAMETER},
      {"sermode zz", "sermode: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600", "sermode: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600 N 8", "sermode: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"sermode " + Index + " 9600 N 8 1 1", "sermode: Too many arguments.\n", SHELL_INVALID_PARAMETER},
      {"sermode 7777", "sermode: No serial port or specified serial port found.\n", SHELL_NOT_FOUND},
      {"sermode 7777 9600 N 8 1", "sermode: Handle 7777 is not a serial device handle.\n", SHELL_INVALID_PARAMETER},
  });
  // SetAttributes was not reached by any of the lines above, even where just the last setting was
  // wrong.
  EXPECT_EQ(Port.Calls, 0);

  // Four data bits pass the command's own check and are left for the port to judge. This port
  // takes them.
  Expect({{"sermode " + Index + " 4800 n 4 1", "Mode set on handle " + TwoDigits(Index) + " successfully.\n"}});
  EXPECT_EQ(Port.Settings.BaudRate, 4800u);
  EXPECT_EQ(Port.Settings.DataBits, 4u);
  // The depth and the timeout were not typed. They come back as 16 and 1'000'000 because the
  // command hands the current values to SetAttributes again.
  EXPECT_EQ(Port.Settings.ReceiveFifoDepth, 16u);
  EXPECT_EQ(Port.Settings.Timeout, 1'000'000u);
  // The value 9 is past the last name in both enumerations. It is written straight into Settings,
  // since no argument of the command could put it there, and shows up as U and Unknown.
  Port.Settings.Parity = static_cast<EFI_PARITY_TYPE>(9);
  Port.Settings.StopBits = static_cast<EFI_STOP_BITS_TYPE>(9);
  Expect({{"sermode " + Index, Index + Address(Handle) + " - (4800, U, 4, Unknown)\n"}});

  // Both failures end in the same status, so the message is what tells a broken device from
  // another error.
  const struct {
    EFI_STATUS Answer;
    std::string Said;
    SHELL_STATUS Status;
  } Failures[] = {
      {EFI_DEVICE_ERROR, "The serial device on handle " + TwoDigits(Index) + " is not functioning correctly.",
       SHELL_ACCESS_DENIED},
      {EFI_TIMEOUT, "Mode change on handle " + TwoDigits(Index) + " was not successful.", SHELL_ACCESS_DENIED},
  };
  for (const auto& [Answer, Said, Status] : Failures) {
    Port.Answer = Answer;
    Expect({{"sermode " + Index + " 9600 N 8 1", "sermode: " + Said + "\n", Status}});
  }
}

// A GUID of the tests' own keeps these variables apart from the firmware's.
constexpr EFI_GUID kVendor = "12345678-1234-1234-1234-123456789ABC"_guid;
// The formatter writes hexadecimal digits in upper case.
constexpr const char* kVendorText = "12345678-1234-1234-1234-123456789ABC";

struct Setvar : CommandTest {
  // Reads the variable without going through the Shell, so setvar's writing is not checked by its
  // own display. A variable that can't be read gives nullopt, which is equal to no byte vector,
  // not even an empty one.
  static std::optional<std::vector<UINT8>> Stored(const CHAR16* Name, UINT32* Attributes = nullptr) {
    const auto Value = PlatVariableReadAlloc(Name, kVendor, Attributes);
    return Value ? std::optional(ToVector(*Value)) : std::nullopt;
  }
  std::string Line(std::string_view Name, std::string_view Rest) {
    return "setvar " + std::string(Name) + " -guid " + kVendorText + " " + std::string(Rest);
  }
};

TEST_F(Setvar, WritesEachFormOfItem) {
  // Items are joined in the order typed. 0x1234 is stored as a little-endian number, 34 12, and S
  // adds the letters 68 69 without a NUL, four bytes in all.
  Expect({{Line("Foo", "-bs =0x1234 =Shi"), ""}});
  UINT32 Attributes = 0;
  EXPECT_EQ(Stored(u"Foo", &Attributes), FromHex("34 12 68 69"));
  EXPECT_EQ(Attributes, EFI_VARIABLE_BOOTSERVICE_ACCESS);
  Expect({{Line("Foo", ""), std::string(kVendorText) + " - Foo - 0004 Bytes\n34 12 68 69 \n"}});

  // The count of digits, not the value, picks a number's width of 1, 2, 4 or 8 bytes: 0X0a1 has
  // three digits and takes two bytes, 0x12345 takes four. Without a letter, "abcd" is read as
  // hexadecimal, but the odd "abc" as text. P and -- both give a binary device path, here a
  // 12-byte node and the 4-byte end node, and a later item follows after it.
  const struct {
    const char* Items;
    const char* Bytes;
  } Cases[] = {
      {"=0x1", "01"},
      {"=0X0a1", "a1 00"},
      {"=0x12345", "45 23 01 00"},
      {"=0x123456789", "89 67 45 23 01 00 00 00"},
      {"=0xFFFFFFFFFFFFFFFF", "ff ff ff ff ff ff ff ff"},
      {"=0x =H01", "01"},
      {"=H0a0B", "0a 0b"},
      {"=Lhi", "68 00 69 00"},
      {"=Shi =", "68 69"},
      {"=abcd", "ab cd"},
      {"=abc", "61 62 63"},
      {"=PPciRoot(1)", "02 01 0c 00 d0 41 03 0a 01 00 00 00 7f ff 04 00"},
      {"=--PciRoot(1) =H00", "02 01 0c 00 d0 41 03 0a 01 00 00 00 7f ff 04 00 00"},
  };
  for (const auto& [Items, Bytes] : Cases) {
    EXPECT_EQ(Shell(Line("Item", std::string("-bs ") + Items)), "") << Items;
    EXPECT_EQ(Stored(u"Item"), FromHex(Bytes)) << Items;
    // Deleted so that a case which writes nothing can't pass on the bytes of the one before.
    ASSERT_SUCCESS(DeleteVariable(u"Item", kVendor));
  }
}

TEST_F(Setvar, KeepsAttributesAndDeletes) {
  // The second line asks for -rt, but the variable exists already: its data is replaced and its
  // attributes stay.
  Expect({{Line("Kept", "-nv -bs =H01"), ""}, {Line("Kept", "-rt =H0203"), ""}});
  UINT32 Attributes = 0;
  EXPECT_EQ(Stored(u"Kept", &Attributes), FromHex("0203"));
  EXPECT_EQ(Attributes, kVariableNvBs);
  // "=L" gives no bytes, and writing a variable with no data deletes it. On a new variable -rt
  // brings boot service access with it, since runtime access is not valid alone.
  Expect({
      {Line("Kept", "=L"), ""},
      {Line("Kept", ""), "setvar: Unable to get - " + std::string(kVendorText) + " - Kept\n", SHELL_ACCESS_DENIED},
      {Line("Fresh", "-rt =H01"), ""},
  });
  Stored(u"Fresh", &Attributes);
  EXPECT_EQ(Attributes, kVariableBsRt);

  // Without -guid the name is looked up under the global variable GUID. The sixth byte is the NUL
  // of the literal.
  ASSERT_SUCCESS(WriteVariable(u"PlatformLang", EFI_GLOBAL_VARIABLE, kVariableNvBsRt, BytesOf("en-US")));
  Expect({{"setvar PlatformLang",
           "8BE4DF61-93CA-11D2-AA0D-00E098032B8C - PlatformLang - 0006 Bytes\n"
           "65 6E 2D 55 53 00 \n"}});
}

TEST_F(Setvar, ABadItemWritesNothing) {
  Expect({{Line("Foo", "-bs =H01"), ""}});
  const std::string Failed = "setvar: Unable to set - " + std::string(kVendorText) + " - Foo\n";
  // The first case has a good item before the bad one, a number of 17 digits that does not fit in
  // 64 bits. Foo must still hold 01 afterwards, so all items are parsed before anything is
  // written.
  const struct {
    const char* Items;
    std::string Said;
  } Cases[] = {
      {"=H02 =0x12345678901234567", "setvar: Invalid argument - '=0x12345678901234567'\n"},
      {"=0x12g", "setvar: Invalid argument - '=0x12g'\n"},
      {"=H123", "setvar: Invalid argument - '=H123'\n"},
      {"=Hxy", "setvar: Invalid argument - '=Hxy'\n"},
      {"=H02 H03", "setvar: Invalid argument - 'H03'\n"},
      {"=P", "setvar: DevicePathFromText conversion was not successful.\n"},
      {"=--PciRoot(zz)", "setvar: DevicePathFromText conversion was not successful.\n"},
  };
  for (const auto& [Items, Said] : Cases) {
    Expect({{Line("Foo", Items), Said + Failed, SHELL_ACCESS_DENIED}});
    EXPECT_EQ(Stored(u"Foo"), FromHex("01")) << Items;
  }

  // Meant for the first line below, whose item is good: the write itself fails, and so the Failed
  // line comes without a message about an item. The other lines are refused for their arguments.
  // The long GUID has 13 digits in its last group instead of 12.
  FailVariableWrite(1);
  Expect({
      {Line("Foo", "=H02"), Failed, SHELL_ACCESS_DENIED},
      {Line("Foo", "-nv -bs -nv =H02"), "setvar: Duplicate flag - '-nv'\n", SHELL_INVALID_PARAMETER},
      {"setvar -bs", "setvar: Too few arguments.\n", SHELL_INVALID_PARAMETER},
      {"setvar Foo -guid 12345678-1234-1234-1234-123456789abcd",
       "setvar: Invalid argument - '12345678-1234-1234-1234-123456789abcd'\n", SHELL_INVALID_PARAMETER},
      {"setvar Foo -guid zz =H02", "setvar: Invalid argument - 'zz'\n", SHELL_INVALID_PARAMETER},
      {"setvar Foo -guid", "setvar: Missing argument for flag - '-guid'\n", SHELL_INVALID_PARAMETER},
  });
  EXPECT_EQ(Stored(u"Foo"), FromHex("01"));
}

}  // namespace
