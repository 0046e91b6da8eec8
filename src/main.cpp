/*
 * Starts the program and exits with whatever run_main returns.
 */
#include "server/server_main.hpp"

int main() { return vorn::run_main(); }
