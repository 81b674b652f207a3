// The form "IPv4 Network Configuration": its data, its texts and its shape.
#pragma once

#include "lib/hii/Form.h"
#include "lib/hii/StringTable.h"
#include "lib/net/Address.h"

inline constexpr EFI_GUID kIp4FormSetGuid = "9B942747-154E-4D29-A436-BF7100C8B53B"_guid;
inline constexpr CHAR16 kIp4StoreName[] = u"IP4_CONFIG2_IFR_NVDATA";

inline constexpr UINT8 kLongestDnsText = 255;

// A text that fills its field has no terminator.
struct IP4_CONFIG2_IFR_NVDATA {
  UINT8 Configure;
  UINT8 DhcpEnable;
  CHAR16 StationAddress[kLongestAddressText + 1];
  CHAR16 SubnetMask[kLongestAddressText + 1];
  CHAR16 GatewayAddress[kLongestAddressText + 1];
  CHAR16 DnsAddress[kLongestDnsText];
};
static_assert(sizeof(IP4_CONFIG2_IFR_NVDATA) == 608);

enum Ip4Question : EFI_QUESTION_ID {
  kConfiguredQuestion = 256,
  kDhcpQuestion,
  kAddressQuestion,
  kMaskQuestion,
  kGatewayQuestion,
  kDnsQuestion,
  kSaveQuestion,
};

struct Ip4FormMessages : StringTable {
  EFI_STRING_ID FormSetTitle = Add(2, u"IPv4 Network Configuration");
  EFI_STRING_ID FormSetHelp = Add(3, u"Configure network parameters.");
  EFI_STRING_ID FormTitle = Add(4, u"IPv4 Network Configuration");
  EFI_STRING_ID Mac = Add(5, u"MAC:");
  EFI_STRING_ID Configured = Add(6, u"Configured");
  EFI_STRING_ID ConfiguredHelp = Add(7, u"Indicate whether network address configured successfully or not.");
  EFI_STRING_ID Dhcp = Add(8, u"Enable DHCP");
  EFI_STRING_ID DhcpHelp = Add(9, u"Get the address, the gateway and the DNS servers from a DHCP server.");
  EFI_STRING_ID Address = Add(10, u"Local IP Address");
  EFI_STRING_ID AddressHelp = Add(11, u"The address of this interface, such as 192.168.1.10.");
  EFI_STRING_ID Mask = Add(12, u"Local NetMask");
  EFI_STRING_ID MaskHelp = Add(13, u"The mask of its subnet, such as 255.255.255.0.");
  EFI_STRING_ID Gateway = Add(14, u"Local Gateway");
  EFI_STRING_ID GatewayHelp = Add(15, u"The router that leads to other subnets, such as 192.168.1.1.");
  EFI_STRING_ID Dns = Add(16, u"Local DNS Servers");
  EFI_STRING_ID DnsHelp = Add(17, u"The addresses of the DNS servers, separated by blanks.");
  EFI_STRING_ID Save = Add(18, u"Save Changes and Exit");
  EFI_STRING_ID SaveHelp = Add(19, u"Apply these settings and keep them for the next start.");
};
inline constexpr Ip4FormMessages Ip4FormText;

inline constexpr auto kIp4Strings = StringPackages<kEnglishOnly, Ip4FormMessages>();

inline constexpr auto kIp4Forms = [] {
  using Data = IP4_CONFIG2_IFR_NVDATA;
  constexpr EFI_VARSTORE_ID kStore = 1;
  constexpr EFI_FORM_ID kForm = 1;
  const Ip4FormMessages& Say = Ip4FormText;
  const auto Field = [](Ip4Question Id, EFI_STRING_ID Prompt, EFI_STRING_ID Help, UINT16 Offset, UINT8 Longest) {
    return Ifr::String({Id, Prompt, Help, kStore, Offset, EFI_IFR_FLAG_CALLBACK}, kShortestAddressText, Longest);
  };
  const auto IsUnconfigured = Ifr::Equals(kConfiguredQuestion, FALSE);

  return Ifr::FormPackage(Ifr::FormSet(
      {kIp4FormSetGuid, Say.FormSetTitle, Say.FormSetHelp}, Ifr::Classes(EFI_HII_PLATFORM_SETUP_FORMSET_GUID),
      Ifr::VarStore<Data>(kStore, kIp4FormSetGuid, "IP4_CONFIG2_IFR_NVDATA"),
      Ifr::Form(
          kForm, Say.FormTitle,
          Ifr::Checkbox({kConfiguredQuestion, Say.Configured, Say.ConfiguredHelp, kStore, offsetof(Data, Configure)}),
          Ifr::SuppressIf(IsUnconfigured,
                          Ifr::Checkbox({kDhcpQuestion, Say.Dhcp, Say.DhcpHelp, kStore, offsetof(Data, DhcpEnable)})),
          Ifr::SuppressIf(IsUnconfigured || Ifr::Equals(kDhcpQuestion, TRUE),
                          Field(kAddressQuestion, Say.Address, Say.AddressHelp, offsetof(Data, StationAddress),
                                kLongestAddressText),
                          Field(kMaskQuestion, Say.Mask, Say.MaskHelp, offsetof(Data, SubnetMask), kLongestAddressText),
                          Field(kGatewayQuestion, Say.Gateway, Say.GatewayHelp, offsetof(Data, GatewayAddress),
                                kLongestAddressText),
                          Field(kDnsQuestion, Say.Dns, Say.DnsHelp, offsetof(Data, DnsAddress), kLongestDnsText)),
          Ifr::Action({kSaveQuestion, Say.Save, Say.SaveHelp}))));
}();
