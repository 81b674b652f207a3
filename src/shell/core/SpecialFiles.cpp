// The file protocol over things that are not files.
#include "shell/core/SpecialFiles.h"

#include "lib/base/Protocol.h"
#include "lib/base/Strings.h"
#include "lib/base/Variable.h"
#include "shell/core/Environment.h"
#include "shell/core/LineEditor.h"
#include "shell/core/ShellState.h"
#include "shell/library/Files.h"
#include "uefi/protocol/SimpleTextOutput.h"

namespace {

using ReadMember = decltype(EFI_FILE_PROTOCOL::Read);
using WriteMember = decltype(EFI_FILE_PROTOCOL::Write);

EFI_STATUS PseudoFileOpen(EFI_FILE_PROTOCOL*, EFI_FILE_PROTOCOL**, const CHAR16*, UINT64, UINT64) {
  return EFI_NOT_FOUND;
}

EFI_STATUS PseudoFileNoOp(EFI_FILE_PROTOCOL*) { return EFI_SUCCESS; }

constexpr EFI_FILE_PROTOCOL PseudoFile(ReadMember Read, WriteMember Write) {
  return {.Revision = EFI_FILE_PROTOCOL_REVISION,
          .Open = PseudoFileOpen,
          .Close = PseudoFileNoOp,
          .Delete = PseudoFileNoOp,
          .Read = Read,
          .Write = Write,
          .GetPosition = kUnsupported,
          .SetPosition = kUnsupported,
          .GetInfo = kUnsupported,
          .SetInfo = kUnsupported,
          .Flush = PseudoFileNoOp};
}

ConstByteSpan Written(const UINTN* Size, const void* Data) { return {static_cast<const UINT8*>(Data), *Size}; }

// A console wants its text terminated and a write need not be, so the text goes out in copied pieces.
EFI_STATUS WriteToConsole(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* Console, ConstByteSpan Rest) {
  constexpr UINTN kPieceLength = 255;
  while (Rest.size() >= sizeof(CHAR16)) {
    CHAR16 Piece[kPieceLength + 1];
    const UINTN Length = std::min(Rest.size() / sizeof(CHAR16), kPieceLength);
    PlatMemCopy(Piece, Rest.data(), Length * sizeof(CHAR16));
    Piece[Length] = 0;
    TRY(Console->OutputString(Console, Piece));
    if (FieldView(Piece).size() < Length)
      break;
    Rest = Rest.subspan(Length * sizeof(CHAR16));
  }
  return EFI_SUCCESS;
}

EFI_STATUS StdOutWrite(EFI_FILE_PROTOCOL*, UINTN* Size, const void* Data) {
  if (ShellInfoObject.ShellInitSettings.SwitchNoConsoleOut)
    return EFI_UNSUPPORTED;
  const ConstByteSpan Output = Written(Size, Data);
  const bool Marked = ReadAt<CHAR16>(Output).value_or(0) == kByteOrderMark;
  return WriteToConsole(gST->ConOut, Output.subspan(Marked ? sizeof kByteOrderMark : 0));
}

EFI_STATUS StdErrWrite(EFI_FILE_PROTOCOL*, UINTN* Size, const void* Data) {
  return WriteToConsole(gST->StdErr, Written(Size, Data));
}

EFI_STATUS NulRead(EFI_FILE_PROTOCOL*, UINTN* Size, void*) {
  *Size = 0;
  return EFI_SUCCESS;
}

EFI_STATUS NulWrite(EFI_FILE_PROTOCOL*, UINTN*, const void*) { return EFI_SUCCESS; }

Result<AsciiText> Narrowed(ConstByteSpan Wide) {
  const Text Characters = TRY(TextFromBytes(Wide));
  return Checked(PlatStrToAscii(Characters));
}

class MemoryFile : public EFI_FILE_PROTOCOL {
 public:
  // The file has no size until it is first written to, so a command that printed nothing pipes nothing, not even Mark.
  MemoryFile(Buffer Mark, bool IsUnicode)
      : EFI_FILE_PROTOCOL(PseudoFile(Method<&MemoryFile::MemoryFileRead>, Method<&MemoryFile::MemoryFileWrite>)),
        mBuffer(std::move(Mark)),
        mPosition(mBuffer.size()),
        mIsUnicode(IsUnicode) {
    Close = Method<&MemoryFile::MemoryFileClose>;
    GetPosition = Method<&MemoryFile::MemoryFileGetPosition>;
    SetPosition = Method<&MemoryFile::MemoryFileSetPosition>;
  }

 private:
  EFI_STATUS MemoryFileRead(UINTN* Size, void* Data) {
    *Size = std::min(*Size, mFileSize - std::min(mPosition, mFileSize));
    PlatMemCopy(Data, mBuffer.data() + mPosition, *Size);
    mPosition += *Size;
    return EFI_SUCCESS;
  }

  EFI_STATUS MemoryFileWrite(UINTN* Size, const void* Data) {
    if (mIsUnicode)
      return Store(Written(Size, Data));
    const AsciiText Ascii = TRY(Narrowed(Written(Size, Data)));
    return Store(BytesOfElements(Ascii.View()));
  }

  // The file ends where the last write does.
  EFI_STATUS Store(ConstByteSpan Bytes) {
    TRY(mBuffer.Resize(mPosition + Bytes.size()));
    PlatMemCopy(mBuffer.data() + mPosition, Bytes.data(), Bytes.size());
    mFileSize = mPosition = mBuffer.size();
    return EFI_SUCCESS;
  }

  EFI_STATUS MemoryFileGetPosition(UINT64* Position) const {
    *Position = mPosition;
    return EFI_SUCCESS;
  }

  EFI_STATUS MemoryFileSetPosition(UINT64 Position) {
    if (Position > mFileSize)
      return EFI_INVALID_PARAMETER;
    mPosition = Position;
    return EFI_SUCCESS;
  }

  EFI_STATUS MemoryFileClose() {
    const Owned Self(this);
    return EFI_SUCCESS;
  }

  Buffer mBuffer;
  UINTN mPosition;
  UINTN mFileSize = 0;
  const bool mIsUnicode;
};

class VariableFile : public EFI_FILE_PROTOCOL {
 public:
  VariableFile(Text Name, bool Volatile)
      : EFI_FILE_PROTOCOL(
            PseudoFile(Method<&VariableFile::VariableFileRead>, Method<&VariableFile::VariableFileWrite>)),
        mName(std::move(Name)),
        mVolatile(Volatile) {
    Close = Method<&VariableFile::VariableFileClose>;
    Delete = Method<&VariableFile::VariableFileDelete>;
  }

 private:
  // Empty while the variable does not exist.
  Result<Text> Value() const {
    const auto Stored = PlatVariableReadAlloc(mName.CStr(), kShellVariableGuid);
    if (!Stored)
      return Stored.error() == EFI_NOT_FOUND ? Result<Text>() : Failure(Stored.error());
    return Checked(TextFromBytes(*Stored));
  }

  EFI_STATUS VariableFileRead(UINTN* Size, void* Data) const {
    return gRT->GetVariable(mName.CStr(), &kShellVariableGuid, nullptr, Size, Data);
  }

  EFI_STATUS VariableFileWrite(UINTN* Size, const void* Data) const {
    const Text Tail = TRY(TextFromBytes(Written(Size, Data)));
    if (Tail.empty())
      return EFI_SUCCESS;
    Text Whole = TRY(Value());
    TRY(Whole.Append(Tail));
    return WriteShellVariable(mName.CStr(), Whole, mVolatile);
  }

  EFI_STATUS VariableFileClose() {
    constexpr TextView kLineEnd = u"\r\n";
    const Owned Self(this);
    const bool Volatile = TRY(IsVariableVolatile(mName.CStr()));
    const Text Whole = TRY(Value());
    if (!Whole.View().ends_with(kLineEnd))
      return EFI_SUCCESS;
    return WriteShellVariable(mName.CStr(), Whole.View().substr(0, Whole.size() - kLineEnd.size()), Volatile);
  }

  EFI_STATUS VariableFileDelete() {
    const Owned Self(this);
    const EFI_STATUS Status = WriteShellVariable(mName.CStr(), {}, mVolatile);
    return Status == EFI_NOT_FOUND ? EFI_SUCCESS : Status;
  }

  const Text mName;
  const bool mVolatile;
};

class WrappedFile : public EFI_FILE_PROTOCOL {
 public:
  explicit WrappedFile(File Wrapped)
      : EFI_FILE_PROTOCOL{.Revision = EFI_FILE_PROTOCOL_REVISION,
                          .Open = PassOn<&EFI_FILE_PROTOCOL::Open>,
                          .Close = Method<&WrappedFile::WrappedFileClose>,
                          .Delete = Method<&WrappedFile::WrappedFileDelete>,
                          .Read = Method<&WrappedFile::WrappedFileRead>,
                          .Write = Method<&WrappedFile::WrappedFileWrite>,
                          .GetPosition = PassOn<&EFI_FILE_PROTOCOL::GetPosition>,
                          .SetPosition = PassOn<&EFI_FILE_PROTOCOL::SetPosition>,
                          .GetInfo = PassOn<&EFI_FILE_PROTOCOL::GetInfo>,
                          .SetInfo = PassOn<&EFI_FILE_PROTOCOL::SetInfo>,
                          .Flush = PassOn<&EFI_FILE_PROTOCOL::Flush>},
        mWrapped(std::move(Wrapped)) {}

 private:
  template <auto Member, class... Types>
  static EFI_STATUS PassOn(EFI_FILE_PROTOCOL* This, Types... Arguments) {
    EFI_FILE_PROTOCOL* const Wrapped = static_cast<WrappedFile*>(This)->mWrapped.Get();
    return (Wrapped->*Member)(Wrapped, Arguments...);
  }

  EFI_STATUS WrappedFileClose() { return Owned(this)->mWrapped.Close(); }
  EFI_STATUS WrappedFileDelete() { return Owned(this)->mWrapped.Delete(); }

  // The bytes are read into the front of the caller's buffer and widened from the last to the first.
  EFI_STATUS WrappedFileRead(UINTN* Size, void* Data) const {
    const ByteSpan Bytes(static_cast<UINT8*>(Data), *Size);
    const UINTN Length = TRY(PlatFileRead(mWrapped.Get(), Bytes.first(*Size / sizeof(CHAR16))));
    for (UINTN Index = Length; Index-- > 0;) {
      if (Bytes[Index] == 0)
        return EFI_UNSUPPORTED;
      TRY(WriteAt(Bytes, Index * sizeof(CHAR16), CHAR16{Bytes[Index]}));
    }
    *Size = Length * sizeof(CHAR16);
    return EFI_SUCCESS;
  }

  EFI_STATUS WrappedFileWrite(UINTN* Size, const void* Data) const {
    const AsciiText Ascii = TRY(Narrowed(Written(Size, Data)));
    return PlatFileWrite(mWrapped.Get(), BytesOfElements(Ascii.View()));
  }

  File mWrapped;
};

}  // namespace

constinit EFI_FILE_PROTOCOL StdInFile = PseudoFile(StdInRead, kUnsupported);
constinit EFI_FILE_PROTOCOL StdOutFile = PseudoFile(kUnsupported, StdOutWrite);
constinit EFI_FILE_PROTOCOL StdErrFile = PseudoFile(kUnsupported, StdErrWrite);
constinit EFI_FILE_PROTOCOL NulFile = PseudoFile(NulRead, NulWrite);

Result<File> NewMemoryFile(bool IsUnicode) {
  Buffer Mark = TRY(Buffer::CopyOf(IsUnicode ? BytesOf(kByteOrderMark) : ConstByteSpan()));
  return File(TRY(Make<MemoryFile>(std::move(Mark), IsUnicode)).Release());
}

Result<File> OpenVariableAsFile(const CHAR16* Name) {
  if (Name == nullptr)
    return Failure(EFI_INVALID_PARAMETER);
  const bool Volatile = TRY(IsVariableVolatile(Name));
  Text Copy = TRY(Text(Name));
  return File(TRY(Make<VariableFile>(std::move(Copy), Volatile)).Release());
}

Result<File> WrapFileForText(File Wrapped) { return File(TRY(Make<WrappedFile>(std::move(Wrapped))).Release()); }
