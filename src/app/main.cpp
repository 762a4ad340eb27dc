#include <iostream>
#include <string>
#include <vector>

#include "app/App.hpp"

int main(int argc, char** argv) {
  std::string error;
  const auto options = peelora::AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "peelora: " << error << "\n" << peelora::AppOptions::usage();
    return 2;
  }
  if (options->help) {
    std::cout << peelora::AppOptions::usage();
    return 0;
  }
  peelora::App app(*options);
  return app.run();
}
