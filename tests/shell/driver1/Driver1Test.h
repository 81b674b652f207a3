// A shell in which handles go by labels: "{hub}" in a line or in what it should print is that handle's number.
#pragma once

#include <map>

#include "lib/base/DevicePathText.h"
#include "tests/support/shell/ShellTest.h"

class Driver1Test : public ShellTest {
 protected:
  // The handle is found by a mark that it wears for a moment.
  void Label(const std::string& Name, EFI_HANDLE Handle) {
    constexpr EFI_GUID kMark = "0D5C7A91-3E68-4F02-9B4D-71C8E2A6F053"_guid;
    Install(kMark, this, Handle);
    const std::string Row = Shell("dh -sfo -p 0d5c7a91-3e68-4f02-9b4d-71c8e2a6f053");
    gBS->UninstallProtocolInterface(Handle, &kMark, this);
    const std::string Start = "HandlesInfo, DriverName, ControllerName, ";
    ASSERT_TRUE(Row.starts_with(Start)) << Row;
    mNumbers[Name] = Row.substr(Start.size(), Row.find(',', Start.size()) - Start.size());
    mHandles[Name] = Handle;
  }

  std::string Numbered(std::string Pattern) {
    for (size_t Open; (Open = Pattern.find('{')) != Pattern.npos;) {
      const size_t Length = Pattern.find('}', Open) - Open;
      Pattern.replace(Open, Length + 1, mNumbers.at(Pattern.substr(Open + 1, Length - 1)));
    }
    return Pattern;
  }

  void Expect(const std::string& Line, const std::string& Output, SHELL_STATUS Status = SHELL_SUCCESS,
              std::string_view Answers = {}) {
    EXPECT_EQ(Shell(Numbered(Line), Answers), Numbered(Output)) << Line;
    EXPECT_EQ(LastError(), Status) << Line;
  }

  void ExpectWithin(const std::string& Line, const std::string& Piece, std::string_view Answers = {}) {
    const std::string Output = Shell(Numbered(Line), Answers);
    EXPECT_TRUE(Output.contains(Numbered(Piece))) << Line << " printed\n" << Output << "without\n" << Numbered(Piece);
  }

  // As bytes of the test's own, which the machine's leak check does not see.
  static std::string PathBytes(std::u16string_view PathText) {
    const DevicePath Path = *PlatDevicePathFromText(PathText);
    return {Path.Bytes().begin(), Path.Bytes().end()};
  }

  EFI_HANDLE AddDevice(std::u16string_view PathText) {
    return Install(EFI_DEVICE_PATH_PROTOCOL::Guid, Keep<std::string>(PathBytes(PathText)).data());
  }

  std::map<std::string, std::string> mNumbers;
  std::map<std::string, EFI_HANDLE> mHandles;
};
