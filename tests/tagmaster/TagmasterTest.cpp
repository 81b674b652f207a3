// The VLAN form, worked by keys over the real network stack.
#include "lib/base/Protocol.h"
#include "lib/base/Reader.h"
#include "lib/base/Variable.h"
#include "lib/hii/Hii.h"
#include "lib/hii/OpcodeStream.h"
#include "lib/net/Interface.h"
#include "tests/support/MachineTest.h"
#include "tests/support/Wire.h"
#include "tests/support/forms/FormPilot.h"
#include "uefi/protocol/DriverBinding.h"
#include "uefi/protocol/Ip4Config2.h"
#include "uefi/protocol/VlanConfig.h"

namespace {

constexpr EFI_GUID kFormSet = "D79DF6B0-EF44-43BD-9797-43E93BCF5FA8"_guid;

class Tagmaster : public MachineTest {
 protected:
  void SetUp() override {
    StartEverything();
    LocateHiiServices();
    Controller = LocateHandles(EFI_VLAN_CONFIG_PROTOCOL::Guid)->front();
    Vlans = Find<EFI_VLAN_CONFIG_PROTOCOL>();
  }

  static EFI_HII_HANDLE FormSet() {
    const auto Handles = ListHiiHandles();
    for (const EFI_HII_HANDLE Handle : *Handles)
      if (const auto Opcodes = CollectFormsetOpcodes(Handle);
          Opcodes && ViewAt<EFI_IFR_FORM_SET>(*Opcodes)->Guid == kFormSet)
        return Handle;
    return nullptr;
  }

  void OpenList() {
    Form.Send(FormSet());
    Form.Select("Enter Configuration Menu");
  }

  void Add(std::string_view Id, std::string_view Priority) {
    Form.EnterNumber("VLAN ID ", Id);
    Form.EnterNumber("Priority", Priority);
    Form.Select("Add VLAN");
  }

  // The VLAN of each interface on which Netherd runs.
  static std::vector<UINT16> Interfaces() {
    std::vector<UINT16> Ids;
    const auto Handles = LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid);
    for (const EFI_HANDLE Handle : Handles.value())
      Ids.push_back(ReadVlanId(Handle));
    return Ids;
  }

  Wire& Cable = Attach<Wire>();
  FormPilot Form{*this};
  EFI_HANDLE Controller;
  EFI_VLAN_CONFIG_PROTOCOL* Vlans;
};

TEST_F(Tagmaster, AVlanBecomesAnInterfaceWhoseFramesAreTagged) {
  EXPECT_EQ(LookupHiiString(FormSet(), 3)->View(), TextView(u"VLAN Configuration (MAC:525400123456)"));
  OpenList();
  Add("5", "1");
  Add("300", "0");
  Add("5", "3");
  EXPECT_TRUE(Form.Shows("  VLAN ID:   5, Priority:3") && Form.Shows("  VLAN ID: 300, Priority:0")) << Term().Rows();
  EXPECT_EQ(Form.Value("Priority"), "[0]");
  EXPECT_FALSE(Form.IsChanged());
  ASSERT_EQ(Interfaces(), (std::vector<UINT16>{0, 5, 300}));

  Cable.TakeSent();
  auto* const Config = Find<EFI_IP4_CONFIG2_PROTOCOL>((*LocateHandles(EFI_IP4_CONFIG2_PROTOCOL::Guid))[1]);
  const EFI_IP4_CONFIG2_POLICY Dhcp = Ip4Config2PolicyDhcp;
  ASSERT_SUCCESS(Config->SetData(Config, Ip4Config2DataTypePolicy, sizeof Dhcp, &Dhcp));
  RunFor(1s);
  const auto Sent = Cable.TakeSent();
  ASSERT_FALSE(Sent.empty());
  EXPECT_EQ(std::vector(&Sent[0][12], &Sent[0][18]), (std::vector<UINT8>{0x81, 0x00, 0x60, 0x05, 0x08, 0x00}));

  Form.Select("VLAN ID:   5");
  Form.Select("Remove VLAN");
  EXPECT_EQ(Form.Value("VLAN ID: 300"), "[ ]");
  EXPECT_EQ(Interfaces(), (std::vector<UINT16>{0, 300}));
  Form.Select("VLAN ID: 300");
  Form.Select("Remove VLAN");
  EXPECT_FALSE(Form.Shows("VLAN ID:"));
  EXPECT_EQ(Interfaces(), std::vector<UINT16>{0});
  Form.Leave();
}

TEST_F(Tagmaster, ARefusalIsNotTakenForSuccess) {
  ASSERT_SUCCESS(Vlans->Set(Vlans, 9, 0));
  OpenList();
  FailVariableWrite(1, MAX_UINT32);
  Add("7", "2");
  EXPECT_EQ(Form.Value("Priority"), "[2]");
  Form.Select("VLAN ID:   9");
  Form.Select("Remove VLAN");
  EXPECT_TRUE(Form.Shows("VLAN ID:   9") && !Form.Shows("VLAN ID:   7")) << Term().Rows();
  EXPECT_TRUE(Form.IsChanged());
  Form.Leave();
}

// Whichever allocation fails, the VLAN is there in full (an interface, a list entry, a stored setting) or not at all.
TEST_F(Tagmaster, AnAddThatRunsOutOfPoolAddsAllOrNothing) {
  const auto Stored = [] { return PlatVariableReadAlloc(u"525400123456", EFI_VLAN_CONFIG_PROTOCOL::Guid).has_value(); };
  const auto Fill = [this] {
    OpenList();
    Form.EnterNumber("VLAN ID ", "7");
    Form.EnterNumber("Priority", "2");
  };
  Fill();
  const UINT64 Before = AllocationCount();
  Form.Select("Add VLAN");
  const UINT64 Needed = AllocationCount() - Before;
  ASSERT_EQ(Interfaces(), (std::vector<UINT16>{0, 7}));
  for (UINT64 Nth = 1; Nth <= Needed; Nth += 3) {  // The browser's own share is swept on its own.
    Form.Leave();
    if (Stored())
      ASSERT_SUCCESS(Vlans->Remove(Vlans, 7));
    Fill();
    FailAllocation(Nth);
    Form.Select("Add VLAN");
    FailAllocation(0);
    // An interface that could not be started comes with the next connection.
    const bool Added = Stored();
    ASSERT_TRUE(Added || Interfaces().size() == 1) << Nth;
    gBS->ConnectController(Controller, nullptr, nullptr, TRUE);
    ASSERT_EQ(Interfaces(), Added ? (std::vector<UINT16>{0, 7}) : std::vector<UINT16>{0}) << Nth;
    if (Form.Shows("VLAN ID:   7, Priority:2"))  // A list that could not be rebuilt may lag, but never invent.
      EXPECT_TRUE(Added) << Nth;
    if (Form.Shows("Failed to Save"))  // The browser's own report, when what it took could not be put back.
      Type("d");
    Form.Leave();
    OpenList();
    EXPECT_EQ(Form.Shows("VLAN ID:   7, Priority:2"), Added) << Nth << Term().Rows();
  }
  Form.Leave();
}

TEST_F(Tagmaster, AListThatCannotBeHadIsNotShownAsEmpty) {
  ASSERT_SUCCESS(Vlans->Set(Vlans, 9, 0));
  {
    const ScopedValue Failing(Vlans->Find, [](auto*, auto*, auto*, auto*) { return EFI_OUT_OF_RESOURCES; });
    OpenList();
    EXPECT_FALSE(Form.Shows("Configured VLAN List")) << Term().Rows();
  }
  Form.Select("Enter Configuration Menu");
  EXPECT_TRUE(Form.Shows("VLAN ID:   9, Priority:0")) << Term().Rows();
  Form.Leave();
}

TEST_F(Tagmaster, ListsTheFirstHundred) {
  const ScopedValue Many(Vlans->Find, [](auto*, auto*, UINT16* Count, EFI_VLAN_FIND_DATA** Entries) {
    auto All = *Vector<EFI_VLAN_FIND_DATA>::OfSize(*Count = 120);
    for (UINT16 Id = 1; EFI_VLAN_FIND_DATA & Entry : All)
      Entry.VlanId = Id++;
    *Entries = All.Release();
    return EFI_SUCCESS;
  });
  OpenList();
  Form.Highlight("Remove VLAN");
  EXPECT_TRUE(Form.Shows("VLAN ID: 100") && !Form.Shows("VLAN ID: 101")) << Term().Rows();
  Form.Leave();
}

TEST_F(Tagmaster, StartsOnceAndStopsOnlyItsOwnChild) {
  const auto Openers = OpenersOfProtocol(Controller, EFI_VLAN_CONFIG_PROTOCOL::Guid);
  const auto* const ByDriver =
      std::ranges::find(*Openers, EFI_OPEN_PROTOCOL_BY_DRIVER, &EFI_OPEN_PROTOCOL_INFORMATION_ENTRY::Attributes);
  auto* const Driver = Find<EFI_DRIVER_BINDING_PROTOCOL>(ByDriver->AgentHandle);
  EXPECT_EQ(Driver->Start(Driver, Controller, nullptr), EFI_ALREADY_STARTED);
  EXPECT_EQ(Driver->Stop(Driver, Controller, 1, &Controller), EFI_DEVICE_ERROR);
  EXPECT_NE(FormSet(), nullptr);
  EXPECT_SUCCESS(gBS->DisconnectController(Controller, Driver->DriverBindingHandle, nullptr));
  EXPECT_EQ(FormSet(), nullptr);
}

}  // namespace
