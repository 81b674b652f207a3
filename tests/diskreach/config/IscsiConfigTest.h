// A machine with two network ports and the iSCSI form published from the test, and the ports' variables.
#pragma once

#include "diskreach/config/Config.h"
#include "lib/base/Variable.h"
#include "lib/hii/Hii.h"
#include "tests/support/MachineTest.h"
#include "tests/support/Wire.h"

inline constexpr CHAR16 kFirstPort[] = u"52-54-00-12-34-56";
inline constexpr CHAR16 kSecondPort[] = u"52-54-00-12-34-57";

template <class Stored>
std::optional<Stored> StoredVariable(const CHAR16* Port, const EFI_GUID& Vendor) {
  const auto Found = ReadVariable<Stored>(Port, Vendor);
  return Found ? std::optional(*Found) : std::nullopt;
}

inline std::optional<IscsiPortSettings> StoredSettings(const CHAR16* Port = kFirstPort) {
  return StoredVariable<IscsiPortSettings>(Port, kIscsiSettingsVendor);
}
inline std::optional<IscsiChapSettings> StoredChap(const CHAR16* Port = kFirstPort) {
  return StoredVariable<IscsiChapSettings>(Port, kIscsiChapVendor);
}

inline EFI_STATUS Store(const CHAR16* Port, const IscsiPortSettings& Settings) {
  return WriteVariable(Port, kIscsiSettingsVendor, kIscsiVariableAttributes, BytesOf(Settings));
}
inline EFI_STATUS Store(const CHAR16* Port, const IscsiChapSettings& Chap) {
  return WriteVariable(Port, kIscsiChapVendor, kIscsiVariableAttributes, BytesOf(Chap));
}

class IscsiMachine : public MachineTest {
 protected:
  IscsiMachine() {
    StartDriver("HiiServices");
    StartDriver("Network");
    for (const Wire* Port : {&First, &Second})
      EXPECT_SUCCESS(gBS->ConnectController(Port->Handle(), nullptr, nullptr, TRUE));
    LocateHiiServices();
  }

  // The settings side of the driver, with the ports started in the order given.
  void StartSettings(std::initializer_list<const Wire*> Ports) {
    Settings = StartDriver("IscsiConfigFixture");
    for (const Wire* Port : Ports)
      EXPECT_SUCCESS(gBS->ConnectController(Port->Handle(), nullptr, nullptr, TRUE));
  }

  EFI_STATUS StopPort(const Wire& Port) { return gBS->DisconnectController(Port.Handle(), Binding(), nullptr); }

  EFI_HANDLE Binding() const { return Settings; }

  Wire& First = Attach<Wire>(0);
  Wire& Second = Attach<Wire>(1);
  EFI_HANDLE Settings = nullptr;
};
