// A machine with the network services on one wire, and frames written as text.
#pragma once

#include "lib/base/Event.h"
#include "lib/net/Driver.h"
#include "tests/support/MachineTest.h"
#include "tests/support/Wire.h"

// Pairs of hexadecimal digits, with blanks anywhere.
inline Frame Hex(std::string Digits) {
  std::erase(Digits, ' ');
  Frame Bytes;
  for (size_t Index = 0; Index < Digits.size(); Index += 2)
    Bytes.push_back(std::stoi(Digits.substr(Index, 2), nullptr, 16));
  return Bytes;
}

inline const std::string kUs = " 525400123456 ";
inline const std::string kThem = " 020000000001 ";
inline const std::string kAll = " FFFFFFFFFFFF ";

using Frames = std::vector<Frame>;

class NetworkTest : public MachineTest {
 protected:
  explicit NetworkTest(Wire::Kind Model = Wire::Kind::Full) : mModel(Model) { PlugIn(); }

  void PlugIn() {
    mWire = &Attach<Wire>(0, mModel);
    mImage = StartDriver("Network");
    EXPECT_SUCCESS(gBS->ConnectController(mWire->Handle(), nullptr, nullptr, TRUE));
  }

  // It does not count as a driver's, so the services can take it away from under the test.
  template <class Protocol>
  Protocol* NewChild(EFI_HANDLE Interface = nullptr) {
    const EFI_HANDLE Controller = Interface ? Interface : mWire->Handle();
    return Find<Protocol>(
        CreateChildThroughServiceBinding(Controller, gImageHandle, Protocol::ServiceBindingGuid).value());
  }

  // Leaves a polled adapter the time to be polled.
  void Arrive(const std::string& Digits) {
    mWire->Inject(Hex(Digits));
    if (mModel == Wire::Kind::Plain)
      RunFor(2ms);
  }

  const Wire::Kind mModel;
  Wire* mWire = nullptr;
  EFI_HANDLE mImage = nullptr;
};
