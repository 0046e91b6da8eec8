// Version requirements of libraries ("vorn_version: >=0.5, <0.7"), parsed and matched as the
// common semantic-versioning requirement syntax defines them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vorn {

enum class ReqOp : std::uint8_t { Exact, Greater, GreaterEq, Less, LessEq, Tilde, Caret, Wildcard };

struct ReqComparator {
  ReqOp op = ReqOp::Caret;
  std::uint64_t major = 0;
  std::optional<std::uint64_t> minor;
  std::optional<std::uint64_t> patch;
  std::string pre;  // empty without a pre-release part; build metadata is not kept
  bool operator==(const ReqComparator&) const = default;
};

// Empty comparators: the lone wildcard, which every version matches.
struct VersionReq {
  std::vector<ReqComparator> comparators;
  bool operator==(const VersionReq&) const = default;
};

struct VersionReqError {
  std::string message;
  bool operator==(const VersionReqError&) const = default;
};

std::variant<VersionReq, VersionReqError> parse_version_req(std::string_view text);

// Whether the release version major.minor.patch (no pre-release part) meets every comparator.
bool version_req_matches(const VersionReq& req, std::uint64_t major, std::uint64_t minor,
                         std::uint64_t patch);

}  // namespace vorn
