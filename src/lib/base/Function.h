// Small aids for passing behaviour around: a borrowed callable, and actions tied to the end of a scope.
#pragma once

#include "lib/base/Memory.h"

// Refers to a lambda without owning it, so it is for parameters only.
template <class Signature>
class FunctionRef;

template <class Return, class... Types>
class FunctionRef<Return(Types...)> {
 public:
  template <class Callable>
    requires std::is_invocable_r_v<Return, const Callable&, Types...>
  FunctionRef(const Callable& Target [[clang::lifetimebound]])
      : mTarget(&Target), mCall([](const void* Target, Types... Arguments) -> Return {
          return (*static_cast<const Callable*>(Target))(std::forward<Types>(Arguments)...);
        }) {}

  Return operator()(Types... Arguments) const { return mCall(mTarget, std::forward<Types>(Arguments)...); }

 private:
  const void* mTarget;
  Return (*mCall)(const void*, Types...);
};

// Runs an action when the scope ends, unless it was dismissed: the owner for what has no owner of its own.
template <class Action>
class [[nodiscard]] Finally : Pinned {
 public:
  explicit Finally(Action Last) : mAction(std::move(Last)) {}
  ~Finally() {
    if (mArmed)
      mAction();
  }

  void Dismiss() { mArmed = false; }

 private:
  Action mAction;
  bool mArmed = true;
};

// Gives a variable another value until the scope ends.
template <class T>
class [[nodiscard]] ScopedValue : Pinned {
 public:
  ScopedValue(T& Variable, std::type_identity_t<T> Value)
      : mVariable(Variable), mSaved(std::exchange(Variable, std::move(Value))) {}
  ~ScopedValue() { mVariable = std::move(mSaved); }

 private:
  T& mVariable;
  T mSaved;
};
