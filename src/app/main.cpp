#include <iostream>
#include <string>
#include <vector>

#include "app/App.hpp"

int main(int argc, char** argv) {
  std::string error;
  std::vector<std::string> args(argv + 1, argv + argc);
  // The services' settings take their own flags out of the arguments first.
  auto settings = peelora::Settings::load(args, error);
  if (!settings) {
    std::cerr << "peelora: " << error << "\n" << peelora::Settings::usage();
    return 2;
  }
  auto options = peelora::AppOptions::parse(args, error);
  if (!options) {
    std::cerr << "peelora: " << error << "\n" << peelora::AppOptions::usage();
    return 2;
  }
  if (options->help) {
    std::cout << peelora::AppOptions::usage() << peelora::Settings::usage();
    return 0;
  }
  options->settings = std::move(*settings);
  peelora::App app(*options);
  return app.run();
}
