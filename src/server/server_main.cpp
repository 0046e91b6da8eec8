#include "server/server_main.hpp"

#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "server/backend.hpp"
#include "server/memory_policy.hpp"
#include "server/transport.hpp"
#include "workspace/embedded_stdlib.hpp"

namespace vorn {

namespace {

// The disk and the environment as the process received them; the built-in library goes below
// TMPDIR when an analysis first needs it.
std::unique_ptr<Workspace> make_workspace() {
  Environment environment = Environment::from_entries(environ);
  std::optional<std::string> tmpdir;
  if (auto value = environment.find("TMPDIR")) tmpdir.emplace(*value);
  return std::make_unique<Workspace>(
      std::make_unique<DiskFileSystem>(), std::move(environment),
      [tmpdir]() { return extract_embedded_stdlib(tmpdir); });
}

}  // namespace

bool serve_main() {
  const std::unique_ptr<Workspace> workspace = make_workspace();
  LspServer server(STDIN_FILENO, STDOUT_FILENO);
  Backend backend(server.client(), *workspace);
  register_handlers(server, backend);
  return server.serve() == LspServer::Outcome::Finished;
}

int run_main() {
  // A closed standard output must end serving through a failed write, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  configure_allocator();
  if (!serve_main()) {
    (void)write_all(STDERR_FILENO, "Failed building the Runtime: cannot start the input reader\n");
    return 1;
  }
  return 0;
}

}  // namespace vorn
