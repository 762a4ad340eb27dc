#include <iostream>
#include <string>
#include <vector>

#include "PeeloraVersion.hpp"
#include "app/App.hpp"
#include "platform/services/embedded/EmbeddedBackend.hpp"

int main(int argc, char** argv) {
  std::string error;
  auto options = peelora::AppOptions::parse(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::cerr << "peelora: " << error << "\nRun 'peelora --help' for the options.\n";
    return 2;
  }
  if (options->help) {
    std::cout << peelora::AppOptions::usage();
    return 0;
  }
  if (options->version) {
    std::cout << "peelora " << peelora::PEELORA_VERSION << "\n";
    return 0;
  }
  std::shared_ptr<peelora::EmbeddedBackend> embedded;
  if (options->settings) embedded = std::make_shared<peelora::EmbeddedBackend>(*options->settings);
  peelora::App app(*options, embedded);
  return app.run();
}
