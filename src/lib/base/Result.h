// How failure travels. A function that makes something returns Result<T>, one that only does something returns
// EFI_STATUS, and TRY passes the failure of either up to the caller.
#pragma once

#include <expected>
#include <utility>

#include "uefi/Status.h"

template <class T>
using Result = std::expected<T, EFI_STATUS>;

// An error on its way out of a function, whether that returns a Result, an EFI_STATUS or a SHELL_STATUS.
struct Failure : std::unexpected<EFI_STATUS> {
  constexpr explicit Failure(EFI_STATUS Status) : std::unexpected<EFI_STATUS>(Status) {}
  constexpr operator EFI_STATUS() const { return error(); }
  constexpr operator SHELL_STATUS() const { return ToShellStatus(error()); }
};

// TRY works on every type that has these two.
constexpr EFI_STATUS StatusOf(EFI_STATUS Status) { return Status; }
constexpr void ValueOf(EFI_STATUS) {}

template <class T>
constexpr EFI_STATUS StatusOf(const Result<T>& Outcome) {
  return Outcome ? EFI_SUCCESS : Outcome.error();
}
template <class T>
constexpr T ValueOf(Result<T>&& Outcome) {
  return *std::move(Outcome);
}
template <class T>
constexpr T ValueOf(const Result<T>& Outcome) {
  return *Outcome;
}

// Yields the value of a Result or a Text, or nothing for a status; on an error it returns from the function
// instead. Warnings count as success.
#define TRY(...)                                     \
  ({                                                 \
    auto&& Tried_ = (__VA_ARGS__);                   \
    if (EFI_ERROR(StatusOf(Tried_))) [[unlikely]]    \
      return Failure(StatusOf(Tried_));              \
    ValueOf(std::forward<decltype(Tried_)>(Tried_)); \
  })
