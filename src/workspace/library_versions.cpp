/*
 * Checks each imported library's vorn_version requirement against the running toolchain version.
 * It returns one error per failing library, placed at the `use` statement that imported it.
 */
#include "workspace/library_versions.hpp"

#include <string>
#include <variant>

#include "model/version.hpp"
#include "workspace/version_req.hpp"

namespace vorn {

std::vector<SourceDiagnostic> check_library_versions(const std::vector<LibraryInfo>& libraries) {
  std::vector<SourceDiagnostic> findings;
  // If the toolchain's own version string does not parse, a default-constructed Version is
  // compared instead.
  const Version running = parse_version(toolchain_version).value_or(Version{});
  for (const LibraryInfo& library : libraries) {
    // Libraries that state no requirement are accepted without any check.
    if (!library.vorn_version) continue;
    const std::string& requirement = *library.vorn_version;
    auto parsed = parse_version_req(requirement);
    // A requirement that fails to parse gives E_LIB_002 and is never matched, so a library gets at
    // most one of the two findings.
    if (auto* error = std::get_if<VersionReqError>(&parsed)) {
      findings.push_back(SourceDiagnostic{"library '" + library.name +
                                              "' has invalid vorn_version requirement '" +
                                              requirement + "': " + error->message,
                                          "E_LIB_002", library.use_span, severity_error, FindingKind::Workspace});
      continue;
    }
    if (!version_req_matches(std::get<VersionReq>(parsed), running.major, running.minor,
                             running.patch)) {
      findings.push_back(SourceDiagnostic{"library '" + library.name + "' requires vorn " +
                                              requirement + ", but running " +
                                              std::string(toolchain_version),
                                          "E_LIB_001", library.use_span, severity_error, FindingKind::Workspace});
    }
  }
  return findings;
}

}  // namespace vorn
