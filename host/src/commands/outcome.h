#pragma once
// What a command hands back to the page: a JSON value, or an error text that rejects the
// page's promise. Plain data so that commands stay testable without a window.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace plenk::commands {

using Json = nlohmann::json;

struct Outcome {
  bool ok = true;
  Json value;         // the result when ok (null is a valid result)
  std::string error;  // the error text when !ok

  static Outcome success(Json v = nullptr) { return {true, std::move(v), {}}; }
  static Outcome failure(std::string text) { return {false, nullptr, std::move(text)}; }
};

}  // namespace plenk::commands
