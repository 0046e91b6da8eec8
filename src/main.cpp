#include "server/backend.hpp"

int main() { return vorn::run_main(); }
