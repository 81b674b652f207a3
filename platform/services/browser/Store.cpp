// Moves a store's block to and from the configuration strings in which its owner speaks.
#include "platform/services/browser/Store.h"

#include "lib/base/DevicePath.h"
#include "lib/hii/Config.h"
#include "lib/hii/Hii.h"

namespace {

// A configuration string with values in it.
struct Response : Text {
  explicit Response(Text Taken) : Text(std::move(Taken)) {}
  Response(Response&&) noexcept = default;
  ~Response() { WipeBytes(BytesOfElements(std::span(begin(), size()))); }
};

Result<Response> ResponseOf(TextView Header, ConstByteSpan Block) {
  const Text Request = TRY(WholeBlockRequest(Header, Block.size()));
  CHAR16* Config = nullptr;
  const CHAR16* Progress = nullptr;
  TRY(gHiiConfigRouting->BlockToConfig(gHiiConfigRouting, Request.CStr(), Block.data(), Block.size(), &Config,
                                       &Progress));
  return Response(Text::Adopt(Config));
}

// A copy of Block with the values of Config in it.
Result<ValueBuffer> Overlaid(ConstByteSpan Block, const Text& Config) {
  TRY(Config);
  ValueBuffer Copy = TRY(ValueBuffer::CopyOf(Block));
  UINTN Size = Copy.size();
  const CHAR16* Progress = nullptr;
  TRY(gHiiConfigRouting->ConfigToBlock(gHiiConfigRouting, Config.CStr(), Copy.data(), &Size, &Progress));
  return Copy;
}

}  // namespace

Result<ValueBuffer> ValueBuffer::Of(UINTN Size, ConstByteSpan Initial) {
  ValueBuffer New;
  TRY(New.Resize(Size));
  AssignBytes(New, Initial);
  return New;
}

void AssignBytes(ByteSpan Field, ConstByteSpan Value) {
  const UINTN Size = std::min(Field.size(), Value.size());
  PlatMemCopy(Field.data(), Value.data(), Size);
  PlatMemZero(Field.subspan(Size).data(), Field.size() - Size);
}

Result<Owned<Store>> Store::Create(const EFI_GUID& Guid, Text Name, UINT16 Size, EFI_HANDLE Driver) {
  Owned<Store> New = TRY(Make<Store>());
  const bool HasPath = Driver != nullptr && PlatDevicePathFromHandle(Driver);
  New->Guid = Guid;
  New->Header = TRY(BuildConfigHeader(Guid, Name, HasPath ? Driver : nullptr));
  New->Name = std::move(Name);
  TRY(New->Saved.Resize(Size));
  TRY(New->Edited.Resize(Size));
  return New;
}

EFI_STATUS Store::Extract(EFI_HII_CONFIG_ACCESS_PROTOCOL& Owner) {
  const Text Request = TRY(WholeBlockRequest(Header, Saved.size()));
  const CHAR16* Progress = nullptr;
  CHAR16* Results = nullptr;
  TRY(Owner.ExtractConfig(&Owner, Request.CStr(), &Progress, &Results));
  Response Answer(Text::Adopt(Results));
  // Alternative configurations may follow, each under a header of its own. Defaults are taken from the form.
  if (const UINTN Alternatives = Answer.View().find(u"&GUID="); Alternatives != TextView::npos)
    Answer[Alternatives] = 0;
  Rebase(TRY(Overlaid(Saved, Answer)));
  Loaded = true;
  return EFI_SUCCESS;
}

EFI_STATUS Store::Route(EFI_HII_CONFIG_ACCESS_PROTOCOL& Owner) {
  const Response Config = TRY(ResponseOf(Header, Edited));
  const CHAR16* Progress = nullptr;
  TRY(Owner.RouteConfig(&Owner, Config.CStr(), &Progress));
  AssignBytes(Saved, Edited);
  Written = false;
  return EFI_SUCCESS;
}

void Store::Rebase(ConstByteSpan Stored) {
  for (UINTN Index = 0; Index < Saved.size(); ++Index)
    if (Edited[Index] == Saved[Index])
      Edited[Index] = Stored[Index];
  AssignBytes(Saved, Stored);
}

EFI_STATUS Store::Read(UINTN* Size, CHAR16* Elements) const {
  const Response Config = TRY(ResponseOf(Header, Edited));
  const UINTN HeaderAndAmpersand = (Header.size() + 1) * sizeof(CHAR16);
  return AnswerSized(Config.BytesWithTerminator().subspan(HeaderAndAmpersand), Size, Elements);
}

EFI_STATUS Store::Write(TextView Elements, bool AsEdit) {
  Response Config{Text(Header.View())};
  Config.Append(Elements.empty() ? u"" : u"&").Append(Elements);
  const ValueBuffer New = TRY(Overlaid(Edited, Config));
  for (UINTN Index = 0; Index < New.size(); ++Index) {
    if (New[Index] == Edited[Index])
      continue;
    Written = true;
    Edited[Index] = New[Index];
    if (!AsEdit)
      Saved[Index] = New[Index];
  }
  return EFI_SUCCESS;
}
