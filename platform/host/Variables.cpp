// The variable services, and the directory that keeps the non-volatile variables.
#include "platform/host/Variables.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/host/HostFile.h"
#include "platform/host/Unicode.h"

namespace {

constexpr UINT32 kAuthenticated =
    EFI_VARIABLE_AUTHENTICATED_WRITE_ACCESS | EFI_VARIABLE_TIME_BASED_AUTHENTICATED_WRITE_ACCESS;
constexpr UINT32 kAccess = EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_RUNTIME_ACCESS;
constexpr UINT32 kPlain = kAccess | EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_APPEND_WRITE;

constexpr UINTN kSuffixLength = sizeof("-00000000-0000-0000-0000-000000000000") - 1;

// No file name can hold a slash. A variable's is written as the same character in two bytes, which no name in
// UTF-8 contains, so that every other name stays just as Linux writes it.
constexpr std::string_view kSlash = "\xC0\xAF";

std::string Replaced(std::string Whole, std::string_view Old, std::string_view New) {
  for (UINTN At = 0; (At = Whole.find(Old, At)) != std::string::npos; At += New.size())
    Whole.replace(At, Old.size(), New);
  return Whole;
}

std::string FileName(std::u16string_view Name, const EFI_GUID& Vendor) {
  return Replaced(ToUtf8(Name), "/", kSlash) + '-' + GuidText(Vendor);
}

std::optional<std::pair<std::u16string, EFI_GUID>> ParseFileName(const std::string& File) {
  if (File.size() <= kSuffixLength)
    return {};
  const std::u16string Name = ToUcs2(Replaced(File.substr(0, File.size() - kSuffixLength), kSlash, "/"));
  const std::string Digits = Replaced(File.substr(File.size() - kSuffixLength), "-", "");
  if (Digits.size() != 2 * sizeof(EFI_GUID))
    return {};
  const auto Hex = [&Digits](UINTN FirstByte, UINTN Bytes) {
    UINT32 Value = 0;
    std::from_chars(Digits.data() + 2 * FirstByte, Digits.data() + 2 * (FirstByte + Bytes), Value, 16);
    return Value;
  };
  EFI_GUID Vendor{Hex(0, 4), static_cast<UINT16>(Hex(4, 2)), static_cast<UINT16>(Hex(6, 2)), {}};
  for (UINTN Index = 0; Index < sizeof(Vendor.Data4); ++Index)
    Vendor.Data4[Index] = Hex(offsetof(EFI_GUID, Data4) + Index, 1);
  if (FileName(Name, Vendor) != File)
    return {};
  return std::pair(Name, Vendor);
}

EFI_STATUS CheckAttributes(UINT32 Attributes) {
  if (Attributes & (kAuthenticated | EFI_VARIABLE_HARDWARE_ERROR_RECORD))
    return EFI_UNSUPPORTED;
  if ((Attributes & ~kPlain) || (Attributes & kAccess) == EFI_VARIABLE_RUNTIME_ACCESS)
    return EFI_INVALID_PARAMETER;
  return EFI_SUCCESS;
}

EFI_STATUS StatusOfErrno() {
  switch (errno) {
    case ENAMETOOLONG: return EFI_INVALID_PARAMETER;
    case ENOSPC:
    case EDQUOT: return EFI_OUT_OF_RESOURCES;
    case EACCES:
    case EPERM:
    case EROFS: return EFI_WRITE_PROTECTED;
    default: return EFI_DEVICE_ERROR;
  }
}

}  // namespace

bool VariableStore::Key::operator<(const Key& Other) const {
  if (Name.size() != Other.Name.size())
    return Name.size() < Other.Name.size();
  const int Order = std::memcmp(Name.data(), Other.Name.data(), Name.size() * sizeof(CHAR16));
  return (Order != 0 ? Order : std::memcmp(&Vendor, &Other.Vendor, sizeof(Vendor))) < 0;
}

VariableStore::VariableStore(std::string Directory) : mDirectory(std::move(Directory)) { PowerCycle(); }

void VariableStore::PowerCycle() {
  for (auto Each = mVariables.begin(); Each != mVariables.end();) {
    const auto Current = Each++;
    if (!mDirectory.empty() || !(Current->second.Attributes & EFI_VARIABLE_NON_VOLATILE))
      Erase(Current);
  }
  if (!mDirectory.empty())
    Load();
}

// A file that is not a variable is left alone.
void VariableStore::Load() {
  std::error_code Error;
  std::vector<std::filesystem::directory_entry> Files(std::filesystem::directory_iterator(mDirectory, Error), {});
  if (Error)
    throw std::system_error(Error, mDirectory);
  std::sort(Files.begin(), Files.end());

  for (const auto& File : Files) {
    const auto Named = ParseFileName(File.path().filename());
    if (!Named || File.is_symlink() || !File.is_regular_file() || File.file_size() <= sizeof(UINT32) ||
        File.file_size() > kLargestVariable + sizeof(UINT32))
      continue;
    const std::string Content = ReadHostFile(File.path());
    UINT32 Attributes = 0;
    const UINTN DataStart = Content.copy(reinterpret_cast<char*>(&Attributes), sizeof(Attributes));
    Insert({Named->first, Named->second, Attributes, {Content.begin() + DataStart, Content.end()}});
  }
}

bool VariableStore::IsOnDisk(const Variable& Each) const {
  return !mDirectory.empty() && (Each.Attributes & EFI_VARIABLE_NON_VOLATILE);
}

std::string VariableStore::PathOf(const Variable& Each) const {
  return mDirectory + '/' + FileName(Each.Name, Each.Vendor);
}

EFI_STATUS VariableStore::Save(const Variable& Each) const {
  std::string Content(reinterpret_cast<const char*>(&Each.Attributes), sizeof(Each.Attributes));
  Content.append(Each.Data.begin(), Each.Data.end());

  std::string Draft = mDirectory + "/.draftXXXXXX";
  const Descriptor File(mkostemp(Draft.data(), O_CLOEXEC));
  if (!File)
    return StatusOfErrno();
  if (WriteAll(File, Content) && fdatasync(File.Get()) == 0 && rename(Draft.c_str(), PathOf(Each).c_str()) == 0)
    return EFI_SUCCESS;
  const EFI_STATUS Status = StatusOfErrno();
  unlink(Draft.c_str());
  return Status;
}

VariableStore::Position VariableStore::Find(const Key& Wanted) {
  const auto Found = mIndex.find(Wanted);
  return Found == mIndex.end() ? mVariables.end() : Found->second;
}

void VariableStore::Insert(Variable New) {
  InUse(New.Attributes) += New.Footprint();
  const Position Where = mVariables.emplace_hint(mVariables.end(), ++mLastSerial, std::move(New));
  mIndex.emplace(Key{Where->second.Name, Where->second.Vendor}, Where);
}

void VariableStore::Erase(Position Old) {
  InUse(Old->second.Attributes) -= Old->second.Footprint();
  mIndex.erase({Old->second.Name, Old->second.Vendor});
  mVariables.erase(Old);
}

EFI_STATUS VariableStore::GetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32* Attributes, UINTN* Size,
                                      void* Data) {
  if (!Name || !Vendor || !Size)
    return EFI_INVALID_PARAMETER;
  const Position Where = Find({Name, *Vendor});
  if (Where == mVariables.end())
    return EFI_NOT_FOUND;
  const Variable& Found = Where->second;
  if (Attributes)
    *Attributes = Found.Attributes;
  if (std::exchange(*Size, Found.Data.size()) < Found.Data.size())
    return EFI_BUFFER_TOO_SMALL;
  if (!Data)
    return EFI_INVALID_PARAMETER;
  std::memcpy(Data, Found.Data.data(), Found.Data.size());
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::GetNextVariableName(UINTN* NameSize, CHAR16* Name, EFI_GUID* Vendor) {
  if (!NameSize || !Name || !Vendor)
    return EFI_INVALID_PARAMETER;
  const std::u16string_view Buffer(Name, *NameSize / sizeof(CHAR16));
  const UINTN Length = Buffer.find(u'\0');
  if (Length == Buffer.npos)
    return EFI_INVALID_PARAMETER;

  Position Next = mVariables.begin();
  if (Length != 0) {
    Next = Find({Buffer.substr(0, Length), *Vendor});
    if (Next == mVariables.end())
      return EFI_INVALID_PARAMETER;
    ++Next;
  }
  if (Next == mVariables.end())
    return EFI_NOT_FOUND;
  const UINTN Needed = (Next->second.Name.size() + 1) * sizeof(CHAR16);
  if (std::exchange(*NameSize, Needed) < Needed)
    return EFI_BUFFER_TOO_SMALL;
  std::memcpy(Name, Next->second.Name.c_str(), Needed);
  *Vendor = Next->second.Vendor;
  return EFI_SUCCESS;
}

void VariableStore::FailWrite(UINT64 Nth, UINT64 Count, EFI_STATUS Status) {
  mFirstFailed = mWriteCount + Nth;
  mFailedCount = Nth == 0 ? 0 : Count;
  mFailure = Status;
}

EFI_STATUS VariableStore::Delete(Position Old) {
  if (Old == mVariables.end())
    return EFI_NOT_FOUND;
  if (IsOnDisk(Old->second) && unlink(PathOf(Old->second).c_str()) != 0 && errno != ENOENT)
    return StatusOfErrno();
  Erase(Old);
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::Write(Position Old, Variable New) {
  const UINTN OldFootprint = Old == mVariables.end() ? 0 : Old->second.Footprint();
  const UINTN Total = InUse(New.Attributes) - OldFootprint + New.Footprint();
  if (New.Footprint() > kLargestVariable)
    return EFI_INVALID_PARAMETER;
  if (Total > kCapacity)
    return EFI_OUT_OF_RESOURCES;
  if (const EFI_STATUS Status = IsOnDisk(New) ? Save(New) : EFI_SUCCESS; EFI_ERROR(Status))
    return Status;

  if (Old == mVariables.end()) {
    Insert(std::move(New));
  } else {
    InUse(New.Attributes) = Total;
    Old->second.Data = std::move(New.Data);
  }
  return EFI_SUCCESS;
}

EFI_STATUS VariableStore::SetVariable(const CHAR16* Name, const EFI_GUID* Vendor, UINT32 Attributes, UINTN Size,
                                      const void* Data) {
  if (!Name || !*Name || !Vendor || (Size != 0 && !Data) || Size > kLargestVariable)
    return EFI_INVALID_PARAMETER;
  if (const EFI_STATUS Status = CheckAttributes(Attributes); EFI_ERROR(Status))
    return Status;
  if (++mWriteCount >= mFirstFailed && mWriteCount - mFirstFailed < mFailedCount)
    return mFailure;

  const bool Appending = Attributes & EFI_VARIABLE_APPEND_WRITE;
  Attributes &= ~EFI_VARIABLE_APPEND_WRITE;
  const Position Old = Find({Name, *Vendor});
  if (!(Attributes & kAccess))
    return Delete(Old);
  if (Old != mVariables.end() && Old->second.Attributes != Attributes)
    return EFI_INVALID_PARAMETER;
  if (Size == 0)
    return Appending ? EFI_SUCCESS : Delete(Old);

  Variable New{Name, *Vendor, Attributes, {}};
  if (Appending && Old != mVariables.end())
    New.Data = Old->second.Data;
  New.Data.insert(New.Data.end(), static_cast<const UINT8*>(Data), static_cast<const UINT8*>(Data) + Size);
  return Write(Old, std::move(New));
}

EFI_STATUS VariableStore::QueryVariableInfo(UINT32 Attributes, UINT64* Capacity, UINT64* Remaining, UINT64* Largest) {
  if (!Capacity || !Remaining || !Largest || !(Attributes & kAccess))
    return EFI_INVALID_PARAMETER;
  if (const EFI_STATUS Status = CheckAttributes(Attributes); EFI_ERROR(Status))
    return Status;
  *Capacity = kCapacity;
  *Remaining = kCapacity - std::min(InUse(Attributes), kCapacity);
  *Largest = kLargestVariable;
  return EFI_SUCCESS;
}
