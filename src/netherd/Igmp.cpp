// Joining, leaving, and answering queries.
#include "netherd/Igmp.h"

#include "lib/net/Checksum.h"
#include "netherd/Output.h"
#include "netherd/Service.h"

namespace {

constexpr UINT32 kAllSystems = ToHostOrder({224, 0, 0, 1});
constexpr UINT32 kAllRouters = ToHostOrder({224, 0, 0, 2});

constexpr UINT8 kMembershipQuery = 0x11;
constexpr UINT8 kVersion1Report = 0x12;
constexpr UINT8 kVersion2Report = 0x16;
constexpr UINT8 kLeaveGroup = 0x17;

constexpr UINT32 kUnsolicitedReportSeconds = 10;
constexpr UINT32 kVersion1PresenceSeconds = 400;

// Response times are in tenths of a second.
constexpr UINT8 kTenthsPerSecond = 10;
constexpr UINT8 kVersion1ResponseTime = 100;

constexpr UINT8 kRouterAlert[] = {0x94, 0x04, 0x00, 0x00};

struct [[gnu::packed]] IgmpMessage {
  UINT8 Type;
  UINT8 MaxResponseTime;
  UINT16 Checksum;
  BigEndian<UINT32> Group;
};
static_assert(sizeof(IgmpMessage) == 8);

}  // namespace

EFI_STATUS IgmpControl::JoinAllSystems() { return AddGroup({.Address = kAllSystems, .RefCnt = 1}); }

EFI_STATUS IgmpControl::Join(UINT32 Group) {
  if (MulticastGroupRecord* const Record = LookupIgmpGroup(Group)) {
    ++Record->RefCnt;
    return EFI_SUCCESS;
  }
  TRY(EmitMembershipReport(Group));
  return AddGroup({.Address = Group, .RefCnt = 1, .DelayTime = kUnsolicitedReportSeconds, .ReportByUs = true});
}

// Several groups share a hardware address, so the adapter may be listening to it already.
EFI_STATUS IgmpControl::AddGroup(MulticastGroupRecord Record) {
  Record.Mac = TRY(MapGroupToMac(mService.Mnp.Get(), Record.Address));
  TRY(mGroups.Reserve(mGroups.size() + 1));
  if (const EFI_STATUS Status = mService.Mnp->Groups(mService.Mnp.Get(), TRUE, &Record.Mac);
      Status != EFI_ALREADY_STARTED)
    TRY(Status);
  return mGroups.Insert(0, Record);
}

EFI_STATUS IgmpControl::Leave(UINT32 Group) {
  MulticastGroupRecord* const Record = LookupIgmpGroup(Group);
  if (Record == nullptr)
    return EFI_NOT_FOUND;
  if (Record->RefCnt > 1) {
    --Record->RefCnt;
    return EFI_SUCCESS;
  }

  const auto SharesMac = [Record](const MulticastGroupRecord& Other) {
    return &Other != Record && SameBytes(BytesOf(Other.Mac), BytesOf(Record->Mac));
  };
  if (std::none_of(mGroups.begin(), mGroups.end(), SharesMac)) {
    if (const EFI_STATUS Status = mService.Mnp->Groups(mService.Mnp.Get(), FALSE, &Record->Mac);
        Status != EFI_NOT_FOUND)
      TRY(Status);
  }
  const bool IsAnnounced = Record->ReportByUs && mIgmpv1QuerySeen == 0;
  mGroups.Erase(Record - mGroups.begin());
  if (IsAnnounced)
    EmitIgmpMessage(kAllRouters, kLeaveGroup, Group);
  return EFI_SUCCESS;
}

MulticastGroupRecord* IgmpControl::LookupIgmpGroup(UINT32 Address) {
  for (MulticastGroupRecord& Record : mGroups) {
    if (Record.Address == Address)
      return &Record;
  }
  return nullptr;
}

EFI_STATUS IgmpControl::HandleIgmp(const PacketBuffer& Packet) {
  const IgmpMessage Message = TRY(ReadPacket<IgmpMessage>(Packet));
  if (ChecksumPacket(Packet) != kChecksumValid)
    return EFI_INVALID_PARAMETER;

  if (Message.Type == kMembershipQuery) {
    HandleQuery(Message.Group, Message.MaxResponseTime);
  } else if (Message.Type == kVersion1Report || Message.Type == kVersion2Report) {
    // One member's report is all that the router needs.
    if (MulticastGroupRecord* const Record = LookupIgmpGroup(Message.Group); Record && Record->DelayTime != 0) {
      Record->DelayTime = 0;
      Record->ReportByUs = false;
    }
  }
  return EFI_SUCCESS;
}

// Group 0 asks about all of them.
void IgmpControl::HandleQuery(UINT32 Group, UINT8 MaxResponseTime) {
  if (MaxResponseTime == 0) {
    mIgmpv1QuerySeen = kVersion1PresenceSeconds;
    MaxResponseTime = kVersion1ResponseTime;
  }
  if (Group == kAllSystems)
    return;
  const UINT32 Delay = std::max(MaxResponseTime / kTenthsPerSecond, 1);
  for (MulticastGroupRecord& Record : mGroups) {
    // Every host is in the all-systems group, so that is never reported (RFC 2236).
    if (Record.Address == kAllSystems)
      continue;
    if ((Group == 0 || Group == Record.Address) && (Record.DelayTime == 0 || Delay < Record.DelayTime))
      Record.DelayTime = Delay;
  }
}

void IgmpControl::Tick() {
  CountDown(mIgmpv1QuerySeen);
  for (MulticastGroupRecord& Record : mGroups) {
    if (CountDown(Record.DelayTime)) {
      Record.ReportByUs = true;
      EmitMembershipReport(Record.Address);
    }
  }
}

EFI_STATUS IgmpControl::EmitIgmpMessage(UINT32 Dst, UINT8 Type, UINT32 Group) {
  IgmpMessage Message{.Type = Type, .Group = Group};
  Message.Checksum = ~ChecksumBlock(BytesOf(Message));
  PacketRef Packet = TRY(AllocatePacket(Ip4Header::kMaxLength + sizeof(Message)));
  ReserveHeadroom(*Packet, Ip4Header::kMaxLength);
  TRY(WriteAt(TRY(ReservePacketSpace(*Packet, sizeof(Message), PacketEnd::Tail)), 0, Message));
  const Ip4Header Head{.TimeToLive = 1, .Protocol = kIpProtocolIgmp, .Destination = Dst};
  return SendDatagram(mService, nullptr, {.Packet = std::move(Packet), .Head = Head, .Options = kRouterAlert});
}

EFI_STATUS IgmpControl::EmitMembershipReport(UINT32 Group) {
  return EmitIgmpMessage(Group, mIgmpv1QuerySeen != 0 ? kVersion1Report : kVersion2Report, Group);
}
