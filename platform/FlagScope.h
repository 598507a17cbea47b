// FlagScope: sets a flag for the life of a scope (a re-entrancy guard, or a
// state that a handler's callees look at) and clears it at the end, also
// when the scope is left by an exception.
#pragma once

namespace Base {

template <typename Flag>
class FlagScope {
 public:
  explicit FlagScope(Flag& flag) : m_flag(flag) { m_flag = Flag(true); }
  ~FlagScope() { m_flag = Flag(false); }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  Flag& m_flag;
};

}  // namespace Base
