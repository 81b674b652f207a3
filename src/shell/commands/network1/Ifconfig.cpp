// ifconfig speaks only to the IPv4 configuration protocol of each interface. The IPv4 driver keeps what it is told
// in a variable of its own, so nothing here needs saving.
#include "shell/commands/network1/Ifconfig.h"

#include "lib/base/Strings.h"
#include "lib/net/Address.h"
#include "lib/net/Interface.h"
#include "uefi/protocol/Ip4Config2.h"

namespace {

constexpr UINT64 kAddressPatience = Seconds(5);

enum class Operation { List, Set, Renew };

struct IfconfigRequest {
  Operation OpCode;
  std::optional<TextView> IfName;  // Every interface when there is none.
  Vector<TextView> VarArg;         // The words after the name of "-s".
};

struct Interface {
  EFI_HANDLE Handle;
  EFI_IP4_CONFIG2_PROTOCOL* Config;
  Owned<EFI_IP4_CONFIG2_INTERFACE_INFO> Info;
  EFI_IP4_CONFIG2_POLICY Policy;
  Vector<EFI_IPv4_ADDRESS> Dns;

  TextView Name() const {
    const TextView Whole(Info->Name, std::size(Info->Name));
    return Whole.substr(0, Whole.find(u'\0'));
  }
};

// A word of "-s" may not repeat, nor come with another of the same conflict bit.
struct IfconfigKeywordRow {
  const CHAR16* Name;
  UINT32 Flag;
  UINT32 ConflictMask;
};
constexpr UINT32 kStatic = 1;
constexpr UINT32 kDhcp = 2;
constexpr UINT32 kDns = 8;
constexpr IfconfigKeywordRow kKeywords[] = {{u"static", kStatic, 1}, {u"dhcp", kDhcp, 1}, {u"dns", kDns, 4}};

constexpr Failure Quit(SHELL_STATUS Status) { return Failure(StatusOf(Status)); }

// Each blank ends a word, so two blanks in a row make an empty one.
Result<Vector<TextView>> SplitAtBlanks(TextView Value) {
  Vector<TextView> Words;
  for (;;) {
    const UINTN Blank = Value.find(u' ');
    TRY(Words.Append(Value.substr(0, Blank)));
    if (Blank == TextView::npos)
      return Words;
    Value.remove_prefix(Blank + 1);
  }
}

std::optional<TextView> OptionalName(const CHAR16* Name) {
  return Name != nullptr ? std::optional(BoundedView(Name)) : std::nullopt;
}

Result<IfconfigRequest> ReadRequest(const Invocation& Call) {
  if (Call.Has(u"-c"))
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.Unsupported, u"-c");
  const UINTN Given = Call.Has(u"-l") + Call.Has(u"-r") + Call.Has(u"-s");
  if (Given == 0)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.FlagsLack);
  if (Given > 1)
    return Call.Fail(SHELL_INVALID_PARAMETER, IfconfigText.ParametersConflict);
  if (Call.Has(u"-l"))
    return IfconfigRequest{.OpCode = Operation::List, .IfName = OptionalName(Call.Value(u"-l"))};
  if (Call.Has(u"-r"))
    return IfconfigRequest{.OpCode = Operation::Renew, .IfName = OptionalName(Call.Value(u"-r"))};

  // An empty value names no interface either.
  const CHAR16* const Value = Call.Value(u"-s");
  if (Value == nullptr || *Value == u'\0')
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.LackName);
  auto Words = SplitAtBlanks(Value);
  if (!Words)
    return Call.Fail(SHELL_OUT_OF_RESOURCES, IfconfigText.AllocationFailed);
  if (Words->size() < 2)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.LackOption);
  IfconfigRequest Request{.OpCode = Operation::Set, .IfName = (*Words)[0]};
  Request.VarArg = *std::move(Words);
  Request.VarArg.Erase(0);
  return Request;
}

Result<Vector<EFI_IPv4_ADDRESS>> ReadDnsServers(EFI_IP4_CONFIG2_PROTOCOL* Config) {
  UINTN Size = 0;
  const EFI_STATUS Probe = Config->GetData(Config, Ip4Config2DataTypeDnsServer, &Size, nullptr);
  if (Probe == EFI_NOT_FOUND || Probe == EFI_SUCCESS)
    return Vector<EFI_IPv4_ADDRESS>();
  if (Probe != EFI_BUFFER_TOO_SMALL)
    return Failure(Probe);
  auto Servers = TRY(Vector<EFI_IPv4_ADDRESS>::OfSize(Size / sizeof(EFI_IPv4_ADDRESS)));
  Size = Servers.size() * sizeof(EFI_IPv4_ADDRESS);
  TRY(Config->GetData(Config, Ip4Config2DataTypeDnsServer, &Size, Servers.data()));
  return Servers;
}

Result<Interface> ReadInterface(EFI_HANDLE Handle, std::optional<TextView> IfName) {
  Interface Read{.Handle = Handle, .Config = TRY(HandleProtocol<EFI_IP4_CONFIG2_PROTOCOL>(Handle))};
  Read.Info = TRY(ReadConfigItem<EFI_IP4_CONFIG2_INTERFACE_INFO>(Read.Config, Ip4Config2DataTypeInterfaceInfo));
  if (IfName && Read.Name() != *IfName)
    return Read;
  Read.Dns = TRY(ReadDnsServers(Read.Config));
  UINTN Size = sizeof(Read.Policy);
  TRY(Read.Config->GetData(Read.Config, Ip4Config2DataTypePolicy, &Size, &Read.Policy));
  return Read;
}

// In handle order; with a name, only the first interface of that name.
Result<Vector<Interface>> CollectInterfaces(std::optional<TextView> IfName) {
  const auto Handles = LocateHandles(EFI_IP4_SERVICE_BINDING_PROTOCOL::Guid);
  if (!Handles)
    return Quit(SHELL_NOT_FOUND);
  Vector<Interface> Found;
  for (const EFI_HANDLE Handle : *Handles) {
    auto Read = ReadInterface(Handle, IfName);
    if (!Read)
      return Quit(Read.error() == EFI_OUT_OF_RESOURCES ? SHELL_OUT_OF_RESOURCES : SHELL_NOT_FOUND);
    if (IfName && Read->Name() != *IfName)
      continue;
    TRY(Found.Append(*std::move(Read)));
    if (IfName)
      break;
  }
  return Found;
}

void PrintAddress(const Invocation& Call, EFI_STRING_ID Message, const EFI_IPv4_ADDRESS& Address) {
  const UINT8* const Bytes = Address.Addr;
  Call.Print(Message, Bytes[0], Bytes[1], Bytes[2], Bytes[3]);
}

void PrintRouteField(const Invocation& Call, const CHAR16* Label, const EFI_IPv4_ADDRESS& Address) {
  const UINT8* const Bytes = Address.Addr;
  Call.Print(IfconfigText.RouteField, Label, Bytes[0], Bytes[1], Bytes[2], Bytes[3]);
}

const CHAR16* MediaText(EFI_HANDLE Handle) {
  EFI_STATUS MediaState = EFI_SUCCESS;
  if (EFI_ERROR(PollMediaState(Handle, 0, MediaState)))
    return u"Media state unknown";
  return MediaState == EFI_SUCCESS ? u"Media present" : u"Media disconnected";
}

void ListInterface(const Invocation& Call, const Interface& Shown) {
  const EFI_IP4_CONFIG2_INTERFACE_INFO& Info = *Shown.Info;
  const std::span Routes(Info.RouteTable, Info.RouteTable != nullptr ? Info.RouteTableSize : 0);
  Call.Print(IfconfigText.Separator);
  Call.Print(IfconfigText.Name, Shown.Name());
  Call.Print(IfconfigText.MediaState, MediaText(Shown.Handle));
  Call.Print(Shown.Policy == Ip4Config2PolicyDhcp ? IfconfigText.PolicyDhcp : IfconfigText.PolicyStatic);

  Call.Print(IfconfigText.MacHead);
  const UINTN MacSize = std::min<UINTN>(Info.HwAddressSize, sizeof(Info.HwAddress));
  for (UINTN Index = 0; Index < MacSize; ++Index) {
    if (Index != 0)
      Call.Print(IfconfigText.Colon);
    Call.Print(IfconfigText.MacByte, Info.HwAddress.Addr[Index]);
  }
  Call.Print(IfconfigText.NewLine);

  Call.Print(IfconfigText.AddressHead);
  PrintAddress(Call, IfconfigText.Address, Info.StationAddress);
  Call.Print(IfconfigText.MaskHead);
  PrintAddress(Call, IfconfigText.Address, Info.SubnetMask);
  EFI_IPv4_ADDRESS Gateway{};
  for (const EFI_IP4_ROUTE_TABLE& Route : Routes)
    if (Route.SubnetAddress == EFI_IPv4_ADDRESS{} && Route.SubnetMask == EFI_IPv4_ADDRESS{})
      Gateway = Route.GatewayAddress;
  Call.Print(IfconfigText.GatewayHead);
  PrintAddress(Call, IfconfigText.Address, Gateway);

  Call.Print(IfconfigText.RoutesHead, Routes.size());
  for (UINTN Index = 0; Index < Routes.size(); ++Index) {
    Call.Print(IfconfigText.RouteEntry, Index);
    PrintRouteField(Call, u"Subnet ", Routes[Index].SubnetAddress);
    PrintRouteField(Call, u"Netmask", Routes[Index].SubnetMask);
    PrintRouteField(Call, u"Gateway", Routes[Index].GatewayAddress);
  }

  Call.Print(IfconfigText.DnsHead);
  for (const EFI_IPv4_ADDRESS& Server : Shown.Dns) {
    PrintAddress(Call, IfconfigText.DnsAddress, Server);
    Call.Print(IfconfigText.NewLine);
  }
}

SHELL_STATUS ListInterfaces(const Invocation& Call, const Vector<Interface>& Interfaces) {
  if (Interfaces.empty())
    Call.Print(IfconfigText.InvalidName);
  for (const Interface& Shown : Interfaces)
    ListInterface(Call, Shown);
  Call.Print(IfconfigText.Separator);
  return SHELL_SUCCESS;
}

EFI_STATUS SetPolicy(const Interface& Target, EFI_IP4_CONFIG2_POLICY Policy) {
  return Target.Config->SetData(Target.Config, Ip4Config2DataTypePolicy, sizeof(Policy), &Policy);
}

// With a name, the interface goes through the static policy first, so that DHCP starts afresh even where it was the
// policy already.
SHELL_STATUS RenewInterfaces(const Invocation& Call, const Vector<Interface>& Interfaces, bool Named) {
  if (Interfaces.empty())
    Call.Print(IfconfigText.InvalidName);
  for (const Interface& Renewed : Interfaces) {
    if ((Named && EFI_ERROR(SetPolicy(Renewed, Ip4Config2PolicyStatic))) ||
        EFI_ERROR(SetPolicy(Renewed, Ip4Config2PolicyDhcp)))
      return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
  }
  return SHELL_SUCCESS;
}

Result<EFI_IPv4_ADDRESS> ReadAddress(const Invocation& Call, TextView Word) {
  const auto Address = ParseWholeIpv4String(Word);
  if (!Address)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.InvalidAddress, Word);
  return *Address;
}

// A gateway is neither the subnet's own address nor its broadcast. Without a mask anything goes.
bool IsUsableGateway(UINT32 Gateway, UINT32 Mask) { return Mask == 0 || IsIpv4UnicastOnSubnet(Gateway, Mask); }

void HandleAddressReady(EFI_EVENT, void* Flag) { *static_cast<volatile BOOLEAN*>(Flag) = TRUE; }

// The address is taken either at once or, when the driver answers EFI_NOT_READY, once it signals that it is set.
class AddressSetter : Pinned {
 public:
  static Result<Owned<AddressSetter>> Create(const Invocation& Call) {
    auto Setter = Make<AddressSetter>();
    if (!Setter)
      return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
    auto Timeout = Event::Create(EVT_TIMER);
    auto Ready = Event::Create(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, HandleAddressReady,
                               const_cast<BOOLEAN*>(&(*Setter)->mIsAddressOk));
    if (!Timeout || !Ready)
      return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
    (*Setter)->mTimeout = *std::move(Timeout);
    (*Setter)->mReady = *std::move(Ready);
    return Setter;
  }

  EFI_STATUS Set(const Interface& Target, const EFI_IP4_CONFIG2_MANUAL_ADDRESS& Address) {
    EFI_IP4_CONFIG2_PROTOCOL* const Config = Target.Config;
    TRY(Config->RegisterDataNotify(Config, Ip4Config2DataTypeManualAddress, mReady.Get()));
    mIsAddressOk = FALSE;
    EFI_STATUS Status = Config->SetData(Config, Ip4Config2DataTypeManualAddress, sizeof(Address), &Address);
    if (Status == EFI_NOT_READY && !EFI_ERROR(mTimeout.SetTimer(TimerRelative, kAddressPatience))) {
      while (!mTimeout.Check()) {
        if (mIsAddressOk) {
          Status = EFI_SUCCESS;
          break;
        }
      }
    }
    Config->UnregisterDataNotify(Config, Ip4Config2DataTypeManualAddress, mReady.Get());
    return Status;
  }

 private:
  Event mTimeout;
  Event mReady;
  volatile BOOLEAN mIsAddressOk = FALSE;
};

SHELL_STATUS SetStatic(const Invocation& Call, const Interface& Target, AddressSetter& Setter,
                       std::span<const TextView> Words) {
  if (Words.size() < 3)
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.LackOption);
  const EFI_IP4_CONFIG2_MANUAL_ADDRESS Address{TRY(ReadAddress(Call, Words[0])), TRY(ReadAddress(Call, Words[1]))};
  const EFI_IPv4_ADDRESS Gateway = TRY(ReadAddress(Call, Words[2]));
  if (!IsUsableGateway(ToHostOrder(Gateway), ToHostOrder(Address.SubnetMask)))
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.InvalidGateway, Words[2]);
  if (EFI_ERROR(SetPolicy(Target, Ip4Config2PolicyStatic)))
    return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
  if (EFI_ERROR(Setter.Set(Target, Address)) ||
      EFI_ERROR(Target.Config->SetData(Target.Config, Ip4Config2DataTypeGateway, sizeof(Gateway), &Gateway)))
    return Call.FailPlainly(SHELL_ACCESS_DENIED, IfconfigText.AddressFailed);
  return SHELL_SUCCESS;
}

SHELL_STATUS SetDns(const Invocation& Call, const Interface& Target, std::span<const TextView> Words) {
  Vector<EFI_IPv4_ADDRESS> Servers;
  for (const TextView Word : Words) {
    const EFI_IPv4_ADDRESS Server = TRY(ReadAddress(Call, Word));
    if (EFI_ERROR(Servers.Append(Server)))
      return Call.Fail(SHELL_OUT_OF_RESOURCES, IfconfigText.AllocationFailed);
  }
  const UINTN Size = Servers.size() * sizeof(EFI_IPv4_ADDRESS);
  if (EFI_ERROR(Target.Config->SetData(Target.Config, Ip4Config2DataTypeDnsServer, Size, Servers.data())))
    return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
  return SHELL_SUCCESS;
}

const IfconfigKeywordRow* FindKeyword(TextView Word) {
  const auto Row = std::ranges::find_if(kKeywords, [Word](const auto& Row) { return Word == Row.Name; });
  return Row != std::end(kKeywords) ? Row : nullptr;
}

SHELL_STATUS SetInterface(const Invocation& Call, const Vector<Interface>& Interfaces, const IfconfigRequest& Request) {
  if (Interfaces.empty())
    return Call.FailPlainly(SHELL_INVALID_PARAMETER, IfconfigText.InvalidName);
  const Interface& Target = Interfaces[0];
  const auto Setter = TRY(AddressSetter::Create(Call));
  UINT32 UsedFlags = 0;
  UINT32 UsedConflicts = 0;
  const std::span<const TextView> Words(Request.VarArg.data(), Request.VarArg.size());
  for (UINTN Index = 0; Index < Words.size(); ++Index) {
    const TextView Word = Words[Index];
    const IfconfigKeywordRow* const Keyword = FindKeyword(Word);
    if (Keyword == nullptr && EqualIgnoringCase(Word, u"PERMANENT")) {
      Call.Print(IfconfigText.Unsupported, u"PERMANENT");
      return SHELL_SUCCESS;
    }
    if (Keyword == nullptr) {
      Call.Print(IfconfigText.Unknown, Word);
      continue;
    }
    if ((UsedFlags & Keyword->Flag) != 0) {
      Call.Print(IfconfigText.Duplicate, Word);
      continue;
    }
    if ((UsedConflicts & Keyword->ConflictMask) != 0) {
      Call.Print(IfconfigText.Conflict, Word);
      continue;
    }
    UsedFlags |= Keyword->Flag;
    UsedConflicts |= Keyword->ConflictMask;

    switch (Keyword->Flag) {
      case kDhcp:
        if (EFI_ERROR(SetPolicy(Target, Ip4Config2PolicyDhcp)))
          return Call.Fail(SHELL_ACCESS_DENIED, IfconfigText.AccessDenied);
        break;
      case kDns: return SetDns(Call, Target, Words.subspan(Index + 1));
      case kStatic:
        TRY(SetStatic(Call, Target, *Setter, Words.subspan(Index + 1)));
        Index += 3;
        break;
    }
  }
  return SHELL_SUCCESS;
}

}  // namespace

SHELL_STATUS CmdIfconfig(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  static constexpr OptionSpec kOptions[] = {
      {u"-l", OPTION_VALUE}, {u"-r", OPTION_VALUE}, {u"-c", OPTION_VALUE}, {u"-s", OPTION_REST_VALUES}};
  const Invocation Call(Network1, u"ifconfig", kOptions, {.Most = 0});
  if (!Call)
    return Call.Status();
  const IfconfigRequest Request = TRY(ReadRequest(Call));
  const Vector<Interface> Interfaces = TRY(CollectInterfaces(Request.IfName));
  switch (Request.OpCode) {
    case Operation::List: return ListInterfaces(Call, Interfaces);
    case Operation::Renew: return RenewInterfaces(Call, Interfaces, Request.IfName.has_value());
    case Operation::Set: return SetInterface(Call, Interfaces, Request);
  }
  return SHELL_SUCCESS;
}
