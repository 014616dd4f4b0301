#pragma once
// A value or the reason there is none. The update steps chain on this instead of throwing, so
// no exception can cross the GLib callbacks around them.
#include <optional>
#include <string>
#include <utility>

namespace plenk::update {

struct Done {};  // the value of a step that yields nothing but success

template <class T>
struct Outcome {
  std::optional<T> value;
  std::string error;

  bool ok() const { return value.has_value(); }
  static Outcome success(T v) { return {std::move(v), {}}; }
  static Outcome failure(std::string why) { return {std::nullopt, std::move(why)}; }
};

}  // namespace plenk::update
