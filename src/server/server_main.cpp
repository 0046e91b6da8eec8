#include "server/server_main.hpp"

#include <malloc.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>

#include "server/backend.hpp"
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
#ifdef __GLIBC__
  // One heap for every thread: the reader allocates each message's whole text and the handler
  // thread frees it, so an arena of the reader's own would keep free space the analyses cannot use.
  mallopt(M_ARENA_MAX, 1);
  // Each keystroke builds and frees about as much as the one before. Left to itself, the
  // allocator gives the freed top of the heap back and faults it in again on the next keystroke:
  // tens of thousands of pages for a large document. So blocks up to 32 MiB (where its own
  // adjustment ends) come from the heap, and the heap shrinks only when a close, a much shorter
  // text or the replaced state of a large text frees much (see Reaper).
  mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
  mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
#endif
  if (!serve_main()) {
    (void)write_all(STDERR_FILENO, "Failed building the Runtime: cannot start the input reader\n");
    return 1;
  }
  return 0;
}

}  // namespace vorn
