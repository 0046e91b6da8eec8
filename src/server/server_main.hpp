// The server process: serving standard input and output.
#pragma once

namespace vorn {

// Serves the editor over standard input and output until "exit", the end of input or a closed
// output; false when serving could not start.
bool serve_main();

// The process entry; returns the exit status.
int run_main();

}  // namespace vorn
