/*
 * Sends a console request to one of two folders, the chart library or the console's own pages,
 * chosen by the path's prefix, and puts the same policy header on either answer.
 */
#include "server/web/ConsolePages.hpp"

#include "program/InstallLayout.hpp"

namespace peelora::server {

namespace {

constexpr const char* CHART_PREFIX = "chart.js/";

}  // namespace

ConsolePages::ConsolePages(const std::string& pagesFolder, const std::string& chartFolder)
    : folder_(pagesFolder), pages_(pagesFolder), chart_(chartFolder) {}

ConsolePages ConsolePages::installed() {
  auto folder = program::InstallLayout::find("peelora-server", "console");
  // Without a console folder both members stay default-made, so charts are off too and serve()
  // answers 404.
  return folder ? ConsolePages(folder->string(), CHART_FOLDER) : ConsolePages();
}

HttpResponse ConsolePages::serve(const std::string& encodedPath, const std::string& ifNoneMatch,
                                 const std::string& acceptEncoding, bool head) const {
  const bool chart = encodedPath.rfind(CHART_PREFIX, 0) == 0;
  // "chart.js/a.js" reaches chart_ as "a.js", relative to its own folder.
  HttpResponse response = chart ? chart_.serve(encodedPath.substr(std::string(CHART_PREFIX).size()), ifNoneMatch,
                                               acceptEncoding, head)
                                : pages_.serve(encodedPath, ifNoneMatch, acceptEncoding, head);
  response.headers.emplace_back("Content-Security-Policy", CONTENT_SECURITY_POLICY);
  return response;
}

}  // namespace peelora::server
