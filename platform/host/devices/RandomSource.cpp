// Random numbers from the host's kernel.
#include "platform/host/devices/RandomSource.h"

#include <sys/random.h>

#include <cerrno>
#include <utility>

namespace {

EFI_STATUS ListAlgorithms(EFI_RNG_PROTOCOL*, UINTN* Size, EFI_RNG_ALGORITHM* List) {
  if (!Size)
    return EFI_INVALID_PARAMETER;
  // The size is stored in either case, so a caller can ask for it with a Size of 0 and a null
  // List. That is why List is checked only afterwards.
  if (std::exchange(*Size, sizeof(*List)) < sizeof(*List))
    return EFI_BUFFER_TOO_SMALL;
  if (!List)
    return EFI_INVALID_PARAMETER;
  *List = EFI_RNG_ALGORITHM_RAW;
  return EFI_SUCCESS;
}

EFI_STATUS Draw(EFI_RNG_PROTOCOL*, const EFI_RNG_ALGORITHM* Algorithm, UINTN Size, UINT8* Bytes) {
  if (Size == 0 || !Bytes)
    return EFI_INVALID_PARAMETER;
  // Without an algorithm the caller takes the default, which is the raw one here.
  if (Algorithm && *Algorithm != EFI_RNG_ALGORITHM_RAW)
    return EFI_UNSUPPORTED;
  // The kernel may return fewer bytes than asked for, or be interrupted by a signal before it
  // returns any. The loop goes on after the bytes it has, and any other error ends it.
  for (UINTN Done = 0; Done < Size;) {
    const ssize_t Drawn = getrandom(Bytes + Done, Size - Done, 0);
    if (Drawn > 0)
      Done += Drawn;
    else if (errno != EINTR)
      return EFI_DEVICE_ERROR;
  }
  return EFI_SUCCESS;
}

}  // namespace

RandomSource::RandomSource() : EFI_RNG_PROTOCOL{ListAlgorithms, Draw} {}

EFI_STATUS RandomSource::Attach(EFI_SYSTEM_TABLE& System) {
  EFI_HANDLE Handle = nullptr;
  // The interface is passed as an untyped pointer, so the cast has to select the protocol base;
  // the object itself starts with Device.
  return System.BootServices->InstallProtocolInterface(&Handle, &Guid, EFI_NATIVE_INTERFACE,
                                                       static_cast<EFI_RNG_PROTOCOL*>(this));
}
