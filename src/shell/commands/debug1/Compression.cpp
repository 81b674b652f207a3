// Both commands hold the whole file in memory. The output replaces an earlier file only once it is whole, so it
// never keeps the tail of a longer one, and a failure leaves the earlier file as it was.
#include "shell/commands/debug1/Compression.h"

#include "lib/base/Path.h"
#include "lib/base/Protocol.h"
#include "shell/commands/debug1/compress/Compress.h"
#include "shell/core/Paths.h"
#include "shell/library/FileSearch.h"
#include "shell/library/Replacement.h"
#include "uefi/protocol/Decompress.h"

namespace {

SHELL_STATUS FailureStatus(EFI_STATUS Status) {
  return Status == EFI_OUT_OF_RESOURCES ? SHELL_OUT_OF_RESOURCES : SHELL_DEVICE_ERROR;
}

// The input as found along the path; neither it nor the output may be a directory. The path leads only to files,
// so a directory is taken as it is named.
Result<Text> InputOf(const Invocation& Call) {
  Result<Text> Input = LocateFileViaPath(Call[1]);
  if (!Input && IsExistingDirectory(Call[1]))
    Input = TRY(Text(Call[1]));
  if (!Input)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.FileNotFound, Call[1]);
  bool Directory = false;
  for (const CHAR16* const Name : {Input->CStr(), Call[2]}) {
    if (IsExistingDirectory(Name)) {
      Call.Complain(Debug1Text.NoDirectories, Name);
      Directory = true;
    }
  }
  if (Directory)
    return Failure(StatusOf(SHELL_INVALID_PARAMETER));
  return Input;
}

// The output goes only into a directory that is there, as on any file system. OpenFileByPath would make a missing
// one, which would turn a mistyped name into a stray directory and a success.
Result<ShellFile> CreateOutput(const CHAR16* Name) {
  const Text Path = TRY(AbsolutePath(Name));
  const Text Directory = TRY(Text(PathBeforeLastItem(Path)));
  if (!IsExistingDirectory(Directory.CStr()))
    return Failure(EFI_NOT_FOUND);
  return OpenFileByPath(Name, kOpenOrCreate);
}

// The new file in the place of the output; the earlier one stays until Commit.
class OutputFile {
 public:
  static Result<OutputFile> Open(const CHAR16* Name) {
    Replacement Change = TRY(Replacement::Begin(TRY(AbsolutePath(Name))));
    ShellFile File = TRY(CreateOutput(Name));
    return OutputFile(std::move(Change), std::move(File));
  }

  EFI_STATUS Commit(ConstByteSpan Bytes) {
    TRY(WriteOpenFile(mFile.Get(), Bytes));
    TRY(FlushOpenFile(mFile.Get()));
    TRY(mFile.Close());
    mChange.Commit();
    return EFI_SUCCESS;
  }

 private:
  OutputFile(Replacement Change, ShellFile File) : mChange(std::move(Change)), mFile(std::move(File)) {}

  Replacement mChange;  // Declared first, so that the file is closed before the change is undone.
  ShellFile mFile;
};

SHELL_STATUS Write(const Invocation& Call, OutputFile& Output, ConstByteSpan Bytes) {
  if (EFI_ERROR(Output.Commit(Bytes)))
    return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.WriteError, Call[2]);
  return SHELL_SUCCESS;
}

// The whole of an open file, which is closed on return. A read that fails or stops short is reported here; a file
// too large for memory is only EFI_OUT_OF_RESOURCES.
Result<Buffer> ReadWhole(const Invocation& Call, ShellFile File) {
  const Result<UINT64> Size = GetOpenFileSize(File.Get());
  if (!Size)
    return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.ReadError, Call[1]);
  Buffer Room = TRY(Buffer::OfSize(*Size));
  for (ByteSpan Rest = Room; !Rest.empty();) {
    const Result<UINTN> Count = ReadOpenFile(File.Get(), Rest);
    if (!Count || *Count == 0)
      return Call.Fail(SHELL_DEVICE_ERROR, Debug1Text.ReadError, Call[1]);
    Rest = Rest.subspan(*Count);
  }
  return Room;
}

// One pass into enough room is all it takes, and a pass that finds too little tells the exact size for the next.
// The input and an eighth more hold the compressed form of anything but noise.
Result<Buffer> Compressed(ConstByteSpan Source) {
  constexpr UINTN kRoomForHeaders = 1024;
  UINTN Size = Source.size() + Source.size() / 8 + kRoomForHeaders;
  Buffer Room = Buffer::OfSize(Size).value_or(Buffer());
  if (Room.empty())
    Size = 0;
  EFI_STATUS Status = CompressBuffer(Source, Room.data(), Size);
  if (Status == EFI_BUFFER_TOO_SMALL) {
    Room = TRY(Buffer::OfSize(Size));
    Status = CompressBuffer(Source, Room.data(), Size);
  }
  TRY(Status);
  TRY(Room.Resize(Size));
  return Room;
}

struct Expansion {
  UINT32 Size;
  UINT32 ScratchSize;
};

// The protocol takes a 32-bit size, and no larger input can be compressed data.
EFI_STATUS AskSizes(EFI_DECOMPRESS_PROTOCOL& Decompress, ConstByteSpan Source, Expansion& Sizes) {
  if (Source.size() > MAX_UINT32)
    return EFI_BAD_BUFFER_SIZE;
  return Decompress.GetInfo(&Decompress, Source.data(), static_cast<UINT32>(Source.size()), &Sizes.Size,
                            &Sizes.ScratchSize);
}

SHELL_STATUS Expand(const Invocation& Call, EFI_DECOMPRESS_PROTOCOL& Decompress, ConstByteSpan Source,
                    const Expansion& Sizes, OutputFile& Output) {
  auto Destination = Buffer::OfSize(Sizes.Size);
  auto Scratch = Buffer::OfSize(Sizes.ScratchSize);
  if (!Destination || !Scratch)
    return Call.FailPlainly(SHELL_OUT_OF_RESOURCES, CompressionText.DecompressFailed, EFI_OUT_OF_RESOURCES);
  const EFI_STATUS Status = Decompress.Decompress(&Decompress, Source.data(), static_cast<UINT32>(Source.size()),
                                                  Destination->data(), Sizes.Size, Scratch->data(), Sizes.ScratchSize);
  if (EFI_ERROR(Status))
    return Call.FailPlainly(FailureStatus(Status), CompressionText.DecompressFailed, Status);
  return Write(Call, Output, *Destination);
}

}  // namespace

SHELL_STATUS CmdEficompress(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"eficompress", EmptyOptionTable, {.Least = 2, .Most = 2});
  if (!Call)
    return Call.Status();
  const Text Input = TRY(InputOf(Call));
  Result<ShellFile> From = OpenFileByPath(Input.CStr());
  if (!From) {
    Call.Complain(Debug1Text.CannotOpen, Call[1]);
    // The output is made all the same, as it would have been.
    if (!CreateOutput(Call[2]))
      Call.Complain(Debug1Text.CannotOpen, Call[2]);
    return SHELL_NOT_FOUND;
  }

  // Read before the output is opened, so that a file may be compressed in its own place.
  const Result<Buffer> Source = ReadWhole(Call, std::move(*From));
  if (!Source && Source.error() == EFI_OUT_OF_RESOURCES)
    return Call.FailPlainly(SHELL_OUT_OF_RESOURCES, CompressionText.CompressFailed, EFI_OUT_OF_RESOURCES);
  if (!Source)
    return SHELL_DEVICE_ERROR;
  Result<OutputFile> Output = OutputFile::Open(Call[2]);
  if (!Output)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.CannotOpen, Call[2]);

  const Result<Buffer> Bytes = Compressed(*Source);
  if (!Bytes)
    return Call.FailPlainly(FailureStatus(Bytes.error()), CompressionText.CompressFailed, Bytes.error());
  return Write(Call, *Output, *Bytes);
}

SHELL_STATUS CmdEfidecompress(EFI_HANDLE, EFI_SYSTEM_TABLE*) {
  const Invocation Call(Debug1, u"efidecompress", EmptyOptionTable, {.Least = 2, .Most = 2});
  if (!Call)
    return Call.Status();
  const Text Input = TRY(InputOf(Call));
  Result<ShellFile> From = OpenFileByPath(Input.CStr());
  if (!From)
    return Call.Fail(SHELL_NOT_FOUND, Debug1Text.CannotOpen, Call[1]);

  const Result<Buffer> Source = ReadWhole(Call, std::move(*From));
  if (!Source && Source.error() == EFI_OUT_OF_RESOURCES) {
    Call.Print(CompressionText.NotCompressed, Input);
    return Call.FailPlainly(SHELL_OUT_OF_RESOURCES, CompressionText.DecompressFailed, EFI_OUT_OF_RESOURCES);
  }
  if (!Source)
    return SHELL_DEVICE_ERROR;
  const Result<EFI_DECOMPRESS_PROTOCOL*> Decompress = LocateProtocol<EFI_DECOMPRESS_PROTOCOL>();
  if (!Decompress)
    return Call.FailPlainly(SHELL_NOT_FOUND, CompressionText.DecompressFailed, Decompress.error());

  Expansion Sizes{};
  const EFI_STATUS Status = AskSizes(**Decompress, *Source, Sizes);
  if (EFI_ERROR(Status) || Sizes.Size == 0)
    Call.Print(CompressionText.NotCompressed, Input);
  if (EFI_ERROR(Status))
    return Call.FailPlainly(FailureStatus(Status), CompressionText.DecompressFailed, Status);
  if (Sizes.Size == 0)
    return SHELL_NOT_FOUND;

  Result<OutputFile> Output = OutputFile::Open(Call[2]);
  if (!Output) {
    Call.Print(CompressionText.CannotOpenWith, Call[2], Output.error());
    return Call.FailPlainly(FailureStatus(Output.error()), CompressionText.DecompressFailed, Output.error());
  }
  return Expand(Call, **Decompress, *Source, Sizes, *Output);
}
