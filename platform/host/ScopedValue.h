// A variable that has another value until the end of a scope, however the scope is left.
#pragma once

#include <type_traits>
#include <utility>

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& Variable, std::type_identity_t<T> Value)
      : mVariable(Variable), mSaved(std::exchange(Variable, std::move(Value))) {}
  ScopedValue(const ScopedValue&) = delete;
  ~ScopedValue() { mVariable = std::move(mSaved); }

 private:
  T& mVariable;
  T mSaved;
};
