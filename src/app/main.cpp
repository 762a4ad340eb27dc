/*
 * Turns the command line into options, answers help and version requests at once, and otherwise
 * builds the App and returns the result of its run() as the exit code. Exit code 2 marks options
 * that did not parse or an admin secret that could not be read, with the reason on standard error.
 */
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
  // Handled before the admin check, so help and version need no secret.
  if (options->help) {
    std::cout << peelora::AppOptions::usage();
    return 0;
  }
  if (options->version) {
    std::cout << "peelora " << peelora::PEELORA_VERSION << "\n";
    return 0;
  }
  if (options->admin) {
    // The administration calls are refused without the secret; better to say so before any window.
    auto secret = options->settings->readAdminSecret(error);
    if (!secret) {
      std::cerr << "peelora: --admin needs the administration secret from the admin_secret_file setting "
                   "(--admin-secret-file FILE, PEELORA_ADMIN_SECRET_FILE or the settings file): "
                << error << "\n";
      return 2;
    }
    options->adminSecret = std::move(*secret);
  }
  std::shared_ptr<peelora::EmbeddedBackend> embedded;
  // Without settings the pointer stays null and is handed to App like that.
  if (options->settings) embedded = std::make_shared<peelora::EmbeddedBackend>(*options->settings);
  peelora::App app(*options, embedded);
  return app.run();
}
