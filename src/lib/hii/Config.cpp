// Configuration headers, and the way to the form browser's uncommitted data.
#include "lib/hii/Config.h"

#include <optional>

#include "lib/base/DevicePath.h"
#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/hii/Hii.h"
#include "uefi/protocol/FormBrowser2.h"

namespace {

EFI_FORM_BROWSER2_PROTOCOL* mFormBrowser;

// The browser may arrive after the image that uses it, so it is looked for at its first use.
Result<EFI_FORM_BROWSER2_PROTOCOL*> FormBrowser() {
  if (mFormBrowser == nullptr)
    mFormBrowser = TRY(LocateProtocol<EFI_FORM_BROWSER2_PROTOCOL>());
  return mFormBrowser;
}

void AppendConfigBytes(Text& Config, ConstByteSpan Bytes) {
  for (const UINT8 Byte : Bytes)
    AppendConfigByte(Config, Byte);
}

std::optional<TextView> Section(TextView Config, TextView Start, TextView Stop) {
  const UINTN Begin = Config.find(Start);
  const UINTN End = Config.find(Stop, Begin);
  if (End == TextView::npos)
    return std::nullopt;
  return Config.substr(Begin, End - Begin);
}

}  // namespace

void AppendConfigByte(Text& Config, UINT8 Byte) {
  constexpr TextView kDigits = u"0123456789abcdef";
  const CHAR16 Pair[] = {kDigits[Byte / kDigits.size()], kDigits[Byte % kDigits.size()]};
  Config.Append(TextView(Pair, std::size(Pair)));
}

Result<Text> BuildConfigHeader(const EFI_GUID& Guid, TextView Name, EFI_HANDLE DriverHandle) {
  const DevicePathView Path = DriverHandle != nullptr ? PlatDevicePathFromHandle(DriverHandle) : DevicePathView();
  if (DriverHandle != nullptr && !Path)
    return Failure(EFI_NOT_FOUND);

  Text Header(u"GUID=");
  AppendConfigBytes(Header, BytesOf(Guid));
  Header.Append(u"&NAME=");
  for (const CHAR16 Character : Name) {
    AppendConfigByte(Header, Character >> 8);
    AppendConfigByte(Header, Character);
  }
  Header.Append(u"&PATH=");
  AppendConfigBytes(Header, Path.Bytes());
  return Checked(std::move(Header));
}

Result<Text> WholeBlockRequest(TextView ConfigHdr, UINTN BlockSize) {
  return Checked(Format(u"%s&OFFSET=0&WIDTH=%016LX", ConfigHdr, BlockSize));
}

bool ConfigHeaderMatches(TextView ConfigHdr, const EFI_GUID& Guid, TextView Name) {
  const auto Own = BuildConfigHeader(Guid, Name);
  return Own && CompareConfigSection(ConfigHdr, *Own, u"GUID=", u"&NAME=") &&
         CompareConfigSection(ConfigHdr, *Own, u"&NAME=", u"&PATH=");
}

bool CompareConfigSection(TextView First, TextView Second, TextView Start, TextView Stop) {
  const auto Found = Section(First, Start, Stop);
  return Found && Found == Section(Second, Start, Stop);
}

Result<Text> ExchangeBrowserResults(const EFI_GUID& Guid, const CHAR16* Name) {
  auto* const Browser = TRY(FormBrowser());
  const auto Results = TRY(QuerySized<CHAR16>([&](UINTN* Size, CHAR16* Data) {
    CHAR16 Scratch = 0;  // A browser wants a buffer even when it is only asked for the size.
    return Browser->BrowserCallback(Browser, Size, Data != nullptr ? Data : &Scratch, TRUE, &Guid, Name);
  }));
  return Checked(TextFromBytes(BytesOfElements(Results)));
}

EFI_STATUS ExchangeBrowserResults(const EFI_GUID& Guid, const CHAR16* Name, const CHAR16* Results) {
  auto* const Browser = TRY(FormBrowser());
  UINTN Size = 0;
  return Browser->BrowserCallback(Browser, &Size, const_cast<CHAR16*>(Results), FALSE, &Guid, Name);
}

EFI_STATUS FetchBrowserData(const EFI_GUID& Guid, const CHAR16* Name, ByteSpan Block) {
  Text Response = TRY(ExchangeBrowserResults(Guid, Name));
  Response.Insert(0, u"&").Insert(0, DUMMY_CONFIG_HEADER);
  TRY(Response);
  UINTN Size = Block.size();
  const CHAR16* Progress = nullptr;
  return gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Response.CStr(), Block.data(), &Size, &Progress);
}

EFI_STATUS PushBrowserData(const EFI_GUID& Guid, const CHAR16* Name, ConstByteSpan Block) {
  const Text Request = TRY(WholeBlockRequest(DUMMY_CONFIG_HEADER, Block.size()));
  Owned<CHAR16> Response;
  const CHAR16* Progress = nullptr;
  TRY(gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request.CStr(), Block.data(), Block.size(), Response.Out(),
                                       &Progress));
  // What follows the header and its "&".
  return ExchangeBrowserResults(Guid, Name, Response.Get() + DUMMY_CONFIG_HEADER.size() + 1);
}

EFI_STATUS CheckExtractRequest(const EFI_GUID& Guid, TextView Name, const CHAR16* Request, const CHAR16** Progress,
                               CHAR16** Results) {
  if (Progress == nullptr || Results == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Request;
  return Request == nullptr || ConfigHeaderMatches(Request, Guid, Name) ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS AnswerExtractRequest(const EFI_GUID& Guid, TextView Name, EFI_HANDLE DriverHandle, ConstByteSpan Block,
                                const CHAR16* Request, const CHAR16** Progress, CHAR16** Results) {
  const auto Convert = [&](const CHAR16* Elements) {
    return gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Elements, Block.data(), Block.size(), Results, Progress);
  };
  const TextView Asked = BoundedView(Request);
  if (Asked.contains(u"OFFSET"))
    return Convert(Request);

  const Text Whole = TRY(WholeBlockRequest(TRY(BuildConfigHeader(Guid, Name, DriverHandle)), Block.size()));
  const EFI_STATUS Status = Convert(Whole.CStr());
  *Progress = Request != nullptr ? Request + Asked.size() : nullptr;
  return Status;
}

EFI_STATUS CheckRouteRequest(const EFI_GUID& Guid, TextView Name, const CHAR16* Configuration,
                             const CHAR16** Progress) {
  if (Configuration == nullptr || Progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *Progress = Configuration;
  return ConfigHeaderMatches(Configuration, Guid, Name) ? EFI_SUCCESS : EFI_NOT_FOUND;
}
