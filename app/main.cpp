#include <iostream>

#include "app/runner/Runner.h"

int main(int argc, char** argv) { return app::Main(argc, argv, std::cout, std::cerr); }
