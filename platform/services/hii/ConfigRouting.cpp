// Hands each part of a configuration string to the driver that its header names.
#include "platform/services/hii/ConfigRouting.h"

#include "lib/base/DevicePath.h"
#include "lib/base/Parse.h"
#include "lib/base/Protocol.h"
#include "lib/base/Text.h"
#include "platform/services/hii/ConfigBlocks.h"
#include "uefi/protocol/HiiConfigAccess.h"

namespace {

using ConfigAccess = EFI_HII_CONFIG_ACCESS_PROTOCOL;

Result<ConfigAccess*> OwnerOf(TextView Config) {
  const TextView Digits = TRY(TakeConfigHeader(Config));
  Buffer Path = TRY(Buffer::OfSize(Digits.size() / 2));
  if (EFI_ERROR(PlatStrHexToBytes(Digits, Path)))
    return Failure(EFI_INVALID_PARAMETER);

  const auto Drivers = TRY(LocateHandles(ConfigAccess::Guid));
  for (const EFI_HANDLE Driver : Drivers)
    if (SameBytes(PlatDevicePathFromHandle(Driver).Bytes(), Path))
      return HandleProtocol<ConfigAccess>(Driver);
  return Failure(EFI_NOT_FOUND);
}

// Calls the owner of each part with a copy of that part alone. Progress ends at the terminator, at the place that a
// driver refused, or at the "&" before a part that has no owner.
EFI_STATUS ForEachPart(const CHAR16* Config, const CHAR16** Progress,
                       FunctionRef<EFI_STATUS(ConfigAccess*, const CHAR16* Part, const CHAR16** Progress)> Call) {
  if (Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Config;
  if (Config == nullptr)
    return EFI_INVALID_PARAMETER;

  TextView Rest = Config;
  do {
    const Text Part = TRY(Text(Rest.substr(0, Rest.find(u"&GUID="))));
    ConfigAccess* const Owner = TRY(OwnerOf(Part));
    const CHAR16* Reached = Part.CStr();
    if (const EFI_STATUS Status = Call(Owner, Part.CStr(), &Reached); EFI_ERROR(Status)) {
      if (Reached > Part.begin() && Reached <= Part.end())
        *Progress = Rest.data() + (Reached - Part.begin());
      return Status;
    }
    Rest.remove_prefix(Part.size());
    *Progress = Rest.data();
  } while (TakePrefix(Rest, u"&"));
  return EFI_SUCCESS;
}

EFI_STATUS AppendAnswer(Text& All, ConfigAccess* Driver, const CHAR16* Request, const CHAR16** Progress) {
  CHAR16* Results = nullptr;
  TRY(Driver->ExtractConfig(Driver, Request, Progress, &Results));
  const Owned<CHAR16> Answer(Results);
  if (Answer && *Answer != 0)
    All.Append(All.empty() ? u"" : u"&").Append(Answer.Get());
  return All.Status();
}

EFI_STATUS ExtractConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* Request, const CHAR16** Progress,
                         CHAR16** Results) {
  if (Results == nullptr)
    return EFI_INVALID_PARAMETER;
  Text All;
  TRY(ForEachPart(Request, Progress, [&](ConfigAccess* Owner, const CHAR16* Part, const CHAR16** Reached) {
    return AppendAnswer(All, Owner, Part, Reached);
  }));
  return HandOver(std::move(All), Results);
}

EFI_STATUS ExportConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL*, CHAR16** Results) {
  if (Results == nullptr)
    return EFI_INVALID_PARAMETER;
  auto Drivers = LocateHandles(ConfigAccess::Guid);
  if (StatusOf(Drivers) == EFI_NOT_FOUND)
    return HandOver({}, Results);

  Text All;
  for (const EFI_HANDLE Driver : TRY(std::move(Drivers))) {
    const CHAR16* Progress = nullptr;
    // Many form sets have no settings to give, and say so with an error.
    if (const auto Access = HandleProtocol<ConfigAccess>(Driver))
      if (AppendAnswer(All, *Access, nullptr, &Progress) == EFI_OUT_OF_RESOURCES)
        return EFI_OUT_OF_RESOURCES;
  }
  return HandOver(std::move(All), Results);
}

EFI_STATUS RouteConfig(EFI_HII_CONFIG_ROUTING_PROTOCOL*, const CHAR16* Configuration, const CHAR16** Progress) {
  return ForEachPart(Configuration, Progress, [](ConfigAccess* Owner, const CHAR16* Part, const CHAR16** Reached) {
    return Owner->RouteConfig(Owner, Part, Reached);
  });
}

}  // namespace

constexpr EFI_HII_CONFIG_ROUTING_PROTOCOL kConfigRouting{.ExtractConfig = ExtractConfig,
                                                         .ExportConfig = ExportConfig,
                                                         .RouteConfig = RouteConfig,
                                                         .BlockToConfig = BlockToConfig,
                                                         .ConfigToBlock = ConfigToBlock,
                                                         .GetAltConfig = kUnsupported};
