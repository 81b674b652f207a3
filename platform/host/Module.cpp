// Checks a host image and has the dynamic linker load it.
#include "platform/host/Module.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "lib/base/HostPort.h"

namespace {

constexpr UINTN kHeadersSize = 512;
constexpr UINT16 kDosSignature = 'M' | 'Z' << 8;
constexpr UINT32 kPeSignature = 'P' | 'E' << 8;
constexpr UINT16 kMachineAArch64 = 0xAA64;
constexpr UINTN kPeOffsetField = 0x3C;

// From the PE signature.
constexpr UINTN kMachineField = 4;
constexpr UINTN kSubsystemField = 92;

template <class T>
std::optional<T> FieldAt(std::span<const UINT8> File, UINT64 Offset) {
  if (Offset > File.size() || sizeof(T) > File.size() - Offset)
    return {};
  T Value;
  std::memcpy(&Value, File.data() + Offset, sizeof(T));
  return Value;
}

Result<Module::Subsystem> CheckHeaders(std::span<const UINT8> File) {
  using enum Module::Subsystem;
  const auto Pe = FieldAt<UINT32>(File, kPeOffsetField);
  if (!Pe || FieldAt<UINT16>(File, 0) != kDosSignature || FieldAt<UINT32>(File, *Pe) != kPeSignature)
    return Failure(EFI_LOAD_ERROR);
  const auto Kind = FieldAt<Module::Subsystem>(File, *Pe + kSubsystemField);
  if (!Kind)
    return Failure(EFI_LOAD_ERROR);
  if (FieldAt<UINT16>(File, *Pe + kMachineField) != kMachineAArch64 || *Kind < Application || *Kind > RuntimeDriver)
    return Failure(EFI_UNSUPPORTED);
  return *Kind;
}

// The dynamic linker would fault on a file that is cut short, so every segment is checked to be there.
Result<std::vector<Elf64_Phdr>> LoadableSegments(std::span<const UINT8> Object) {
  const auto Header = FieldAt<Elf64_Ehdr>(Object, 0);
  if (!Header || std::memcmp(Header->e_ident, ELFMAG, SELFMAG) != 0)
    return Failure(EFI_UNSUPPORTED);
  std::vector<Elf64_Phdr> Segments;
  for (UINTN Index = 0; Index < Header->e_phnum; ++Index) {
    const auto Segment = FieldAt<Elf64_Phdr>(Object, Header->e_phoff + Index * sizeof(Elf64_Phdr));
    if (!Segment || Segment->p_offset > Object.size() || Segment->p_filesz > Object.size() - Segment->p_offset)
      return Failure(EFI_LOAD_ERROR);
    if (Segment->p_type == PT_LOAD)
      Segments.push_back(*Segment);
  }
  return Segments;
}

}  // namespace

Result<std::unique_ptr<Module>> Module::Load(std::span<const UINT8> File) {
  auto Loaded = std::make_unique<Module>();
  Loaded->Kind = TRY(CheckHeaders(File));
  const auto Object = File.subspan(std::min(kHeadersSize, File.size()));
  const std::vector<Elf64_Phdr> Segments = TRY(LoadableSegments(Object));

  Loaded->mFile = Descriptor(memfd_create("image", MFD_CLOEXEC));
  if (!WriteAll(Loaded->mFile, {reinterpret_cast<const char*>(Object.data()), Object.size()}))
    return Failure(EFI_OUT_OF_RESOURCES);
  // By process number and not "self", so that a debugger or a symbolizer can open it too.
  const std::string Name = "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(Loaded->mFile.Get());
  Loaded->mLibrary = dlopen(Name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (Loaded->mLibrary)
    Loaded->Entry = reinterpret_cast<EFI_IMAGE_ENTRY_POINT>(dlsym(Loaded->mLibrary, "ImageStart"));
  Dl_info Place;
  if (!Loaded->Entry || !dladdr(reinterpret_cast<void*>(Loaded->Entry), &Place)) {
    if (const char* Why = dlerror())
      BrimwickHostDebugWrite((Why + std::string("\n")).c_str(), std::strlen(Why) + 1);
    return Failure(EFI_LOAD_ERROR);
  }
  Loaded->PackageList = dlsym(Loaded->mLibrary, "ImagePackageList");

  const auto* Base = static_cast<const UINT8*>(Place.dli_fbase);
  for (const Elf64_Phdr& Segment : Segments) {
    Loaded->Extent = {Base, Segment.p_vaddr + Segment.p_memsz};
    if (Segment.p_flags & PF_W)
      Loaded->Globals.emplace_back(Base + Segment.p_vaddr, Segment.p_memsz);
  }
  return Loaded;
}

Module::~Module() {
  if (mLibrary)
    dlclose(mLibrary);
}
