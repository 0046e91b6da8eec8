#include "server/server_main.hpp"

#include <unistd.h>

#include <csignal>

#include "server/backend.hpp"
#include "server/transport.hpp"

namespace vorn {

bool serve_main() {
  LspServer server(STDIN_FILENO, STDOUT_FILENO);
  Backend backend(server.client());
  register_handlers(server, backend);
  return server.serve() == LspServer::Outcome::Finished;
}

int run_main() {
  // A closed standard output must end serving through a failed write, not kill the process.
  std::signal(SIGPIPE, SIG_IGN);
  if (!serve_main()) {
    (void)write_all(STDERR_FILENO, "Failed building the Runtime: cannot start the input reader\n");
    return 1;
  }
  return 0;
}

}  // namespace vorn
