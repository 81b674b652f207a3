// The fixture of Frontdesk's forms: a machine with a browser, and its variables as plain strings of bytes.
#pragma once

#include <filesystem>

#include "lib/base/DevicePathText.h"
#include "lib/base/Variable.h"
#include "platform/host/BuildDirectory.h"
#include "platform/host/devices/storage/Volume.h"
#include "tests/support/MachineTest.h"
#include "tests/support/forms/FormPilot.h"

using Numbers = std::vector<UINT16>;
using Labels = std::vector<std::string>;

template <class T>
std::string Raw(const T& Value) {
  return {reinterpret_cast<const char*>(&Value), sizeof Value};
}

// With its terminator.
inline std::string Ucs2(std::string_view Narrow) {
  const std::u16string Wide(Narrow.begin(), Narrow.end());
  return {reinterpret_cast<const char*>(Wide.c_str()), 2 * (Wide.size() + 1)};
}

inline std::string PathBytes(std::u16string_view Path) {
  const DevicePath Parsed = PlatDevicePathFromText(Path).value();
  return {Parsed.Bytes().begin(), Parsed.Bytes().end()};
}

class FrontdeskTest : public MachineTest {
 protected:
  static constexpr UINT32 kActive = 1, kForceReconnect = 2, kHidden = 8;

  FrontdeskTest() : MachineTest({.VariablesOnDisk = true}) { StartFirmware(); }

  void StartFirmware() {
    for (const char* const Driver : {"CoreServices", "HiiServices", "FormBrowser", "Formwright"})
      StartDriver(Driver);
  }

  // The volume holds \guest.efi.
  void AttachGuest() {
    std::filesystem::copy_file(BuildDirectory::OfProgram().Path() + "/fixtures/Guest.efi",
                               VolumeDirectory() / "guest.efi", std::filesystem::copy_options::skip_existing);
    AttachVolume();
  }

  // A file of the volume, \guest.efi by default, whether or not it is there.
  std::string GuestPath(const CHAR16* File = u"\\guest.efi") {
    EFI_HANDLE Volume = nullptr;
    UINTN Size = sizeof Volume;
    gBS->LocateHandle(ByProtocol, &EFI_SIMPLE_FILE_SYSTEM_PROTOCOL::Guid, nullptr, &Size, &Volume);
    const DevicePath Path = PlatFileDevicePath(Volume, File).value();
    return {Path.Bytes().begin(), Path.Bytes().end()};
  }

  // Starts Frontdesk if need be, and selects one row after another.
  void Go(const Labels& Way) {
    if (!IsRunning())
      Start("Frontdesk");
    for (const std::string& Label : Way)
      Form.Select(Label);
  }

  void BackToFrontPage() {
    for (int Depth = 0; Depth < 8 && !Form.Shows("Select Language"); ++Depth) {
      Form.Back();
      ASSERT_FALSE(Form.Shows("Save Changes")) << Term().Rows();
    }
  }

  void Quit() {
    BackToFrontPage();
    Form.Select("Continue");
    ASSERT_EQ(ExitStatus(), EFI_SUCCESS) << Term().Rows();
  }

  void QuitAndRestart() {
    Quit();
    EXPECT_EQ(Leaks(), "");
    Restart();
    StartFirmware();
  }

  void TearDown() override {
    if (HasFailure())
      std::puts(Term().Rows().c_str());
    else if (IsRunning())
      Quit();
    MachineTest::TearDown();
  }

  // Those of the texts that the screen shows, from top to bottom.
  Labels Shown(const Labels& Texts) {
    constexpr UINTN kFooterRows = 4;
    Labels Found;
    for (UINTN Row = 0; Row < Term().Size().Rows - kFooterRows; ++Row)
      for (const std::string& Each : Texts)
        if (Term().Row(Row).substr(0, 56).contains(Each))
          Found.push_back(Each);
    return Found;
  }

  static void Set(const std::string& Name, std::string_view Value) {
    EXPECT_SUCCESS(WriteVariable(std::u16string(Name.begin(), Name.end()).c_str(), EFI_GLOBAL_VARIABLE, kVariableNvBsRt,
                                 BytesOfElements(Value)));
  }

  // Empty when there is no such variable.
  static std::string Get(const std::string& Name) {
    const auto Value = PlatGlobalVariableReadAlloc(std::u16string(Name.begin(), Name.end()).c_str());
    return Value ? std::string(Value->begin(), Value->end()) : "";
  }

  static Numbers Order(const std::string& Kind = "Boot") {
    const std::string Value = Get(Kind + "Order");
    const auto Entries = ViewAsArray<UINT16>(BytesOfElements(Value));
    return {Entries.begin(), Entries.end()};
  }

  static std::string OptionBytes(UINT32 Attributes, const std::string& Description, const std::string& Path,
                                 const std::string& Data = "") {
    return Raw(Attributes) + Raw<UINT16>(Path.size()) + Ucs2(Description) + Path + Data;
  }

  // Appends it to its order. Without a path it leads nowhere.
  static void AddOption(UINT16 Number, const std::string& Description, UINT32 Attributes = kActive,
                        const std::string& Path = PathBytes(u"\\none.efi"), const std::string& Kind = "Boot") {
    char Digits[5];
    std::snprintf(Digits, sizeof Digits, "%04X", Number);
    Set(Kind + Digits, OptionBytes(Attributes, Description, Path, Ucs2(Description)));
    Set(Kind + "Order", Get(Kind + "Order") + Raw(Number));
  }

  FormPilot Form{*this};
};
