#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace peelora {

// A named parameter of an analytics event: text, 64-bit integer or double. There is deliberately no
// boolean form: the game sends booleans as the texts "True" / "False".
struct AnalyticsParameter {
  using Value = std::variant<std::string, int64_t, double>;

  AnalyticsParameter(std::string name, std::string text) : name(std::move(name)), value(std::move(text)) {}
  AnalyticsParameter(std::string name, const char* text) : name(std::move(name)), value(std::string(text)) {}
  AnalyticsParameter(std::string name, int number) : name(std::move(name)), value(int64_t{number}) {}
  AnalyticsParameter(std::string name, long number) : name(std::move(name)), value(int64_t{number}) {}
  AnalyticsParameter(std::string name, long long number)
      : name(std::move(name)), value(static_cast<int64_t>(number)) {}
  AnalyticsParameter(std::string name, double number) : name(std::move(name)), value(number) {}
  AnalyticsParameter(std::string name, bool) = delete;

  std::string name;
  Value value;

  friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

}  // namespace peelora
